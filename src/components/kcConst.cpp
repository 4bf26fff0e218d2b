// kcConst: the fixed I/O result codes and their messages.
#include "components/kcConst.h"

namespace sequora {

const std::array<TErrorRec, 7> IOErrorTable = {{
    {2, "File not found"},
    {3, "Invalid filename"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {100, "Read beyond end of file"},
    {101, "Disk full"},
    {106, "Invalid numeric input"},
}};

}  // namespace sequora
