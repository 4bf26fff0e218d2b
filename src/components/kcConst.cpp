// kcConst: the fixed I/O result codes and their messages.
#include "components/kcConst.h"

namespace sequora {

const std::array<TErrorRec, 7> IOErrorTable = {{
    {kIoFileNotFound, "File not found"},
    {kIoInvalidFilename, "Invalid filename"},
    {kIoTooManyOpenFiles, "Too many open files"},
    {kIoAccessDenied, "File access denied"},
    {kIoReadBeyondEnd, "Read beyond end of file"},
    {kIoDiskFull, "Disk full"},
    {kIoInvalidNumericInput, "Invalid numeric input"},
}};

}  // namespace sequora
