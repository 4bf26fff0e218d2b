// IoResult: an errno as the I/O result code of the same meaning.
#include "platform/posix/IoResult.h"

#include <cerrno>

#include "components/kcConst.h"

namespace sequora::platform {

// Several errnos fold into one code, so the errno cannot be recovered from the result;
// SysErrorOfErrno returns both.
std::int32_t IoResultOfErrno(int error) {
  switch (error) {
    case 0: return kIoOk;
    case ENOENT:
    case ENOTDIR: return kIoFileNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
    case ELOOP: return kIoInvalidFilename;
    case EMFILE:
    case ENFILE: return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return kIoAccessDenied;
    case EBUSY:
    case ETXTBSY: return kIoSharingViolation;
    case ENOSPC:
    case EDQUOT: return kIoDiskFull;
    case EEXIST:
    case ENOTEMPTY: return kIoAlreadyExists;
    default: return kIoGeneralFailure;
  }
}

}  // namespace sequora::platform

namespace sequora::platform {

TSysError SysErrorOfErrno(int error) {
  TSysError sys{error, IoResultOfErrno(error), SystemMessage(error)};
  switch (error) {
    // EXDEV has no case in IoResultOfErrno and arrives here as kIoGeneralFailure, so the cause
    // says what the code cannot.
    case EXDEV: sys.Cause = TSysCause::LowerLayerFolder; break;
    // EROFS shares kIoAccessDenied with EACCES and EPERM; the cause tells them apart.
    case EROFS: sys.Cause = TSysCause::ReadOnly; break;
    case ENAMETOOLONG: sys.Cause = TSysCause::NameTooLong; break;
    // Any other errno, 0 included, leaves Cause as TSysError initialises it.
    default: break;
  }
  return sys;
}

}  // namespace sequora::platform
