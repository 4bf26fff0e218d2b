// FileMatch: whether a name holds the file expected there, by the rule of its folder's file
// system.
#include "platform/PinnedFolder.h"

namespace sequora::platform {

TFileMatch MatchFile(const TExpectedFile& expected, const TNameIdentity& found) {
  const TFileIdentity& id = expected.Identity;
  const bool sizeDiffers = expected.Size >= 0 && !found.IsFolder && found.Size != expected.Size;
  const bool timeDiffers =
      expected.Written != 0 && !found.IsFolder && found.Written != expected.Written;
  switch (expected.Rule) {
    case TIdentityRule::InodeBirth:
      if (!found.Identity.IsSameFileAs(id)) return TFileMatch::Other;
      return sizeDiffers ? TFileMatch::Edited : TFileMatch::Same;
    case TIdentityRule::InodeSizeTime:
      // The birth time is passed over: where it is kept at all, a rename may change it.
      if (found.Identity.Device != id.Device || found.Identity.Index != id.Index ||
          found.IsFolder != expected.IsFolder) {
        return TFileMatch::Other;
      }
      return sizeDiffers || timeDiffers ? TFileMatch::Unsure : TFileMatch::Same;
    case TIdentityRule::SizeTime: {
      // The inode means nothing here; a birth time known on both sides still tells.
      const bool birthDiffers =
          id.Birth != 0 && found.Identity.Birth != 0 && id.Birth != found.Identity.Birth;
      const bool deviceDiffers =
          id.Device != 0 && found.Identity.Device != 0 && id.Device != found.Identity.Device;
      if (found.IsFolder != expected.IsFolder || birthDiffers || deviceDiffers) {
        return TFileMatch::Other;
      }
      return sizeDiffers || timeDiffers ? TFileMatch::Other : TFileMatch::Same;
    }
    case TIdentityRule::Size:
      return found.IsFolder != expected.IsFolder || sizeDiffers ? TFileMatch::Other
                                                                : TFileMatch::Same;
  }
  return TFileMatch::Other;
}

}  // namespace sequora::platform
