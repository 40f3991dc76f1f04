#include "lens/fisheye_lens.h"
#include "lens/lens_model.h"
#include "lens/round_lens.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

namespace {

bool ReadLensType(XmlDocument* document, std::int32_t& type) {
    if (document == nullptr) return false;
    Ref<XmlElement> root = Ref<XmlElement>::Adopt(document->GetRoot());
    return root && root->ReadInts("nLensType", &type, 1, 0) > 0;
}

// Profile from its document, lens from the profile, then the lock. Only the profile step can fail.
template <class Lens, class Profile>
LensModel* MakeLens(Profile* (*createProfile)(), Lens* (*createLens)(Profile*), XmlDocument* profileDocument,
                    XmlDocument* lockDocument) {
    Ref<Profile> profile = Ref<Profile>::Adopt(createProfile());
    if (!profile || profile->LoadProfile(profileDocument) == 0) return nullptr;
    Lens* lens = createLens(profile.get());
    if (lens == nullptr) return nullptr;
    // A lock that does not load still leaves a usable lens: the geometry read so far, or the one
    // SetImage will give it.
    (void)lens->LoadLock(lockDocument);
    return lens;
}

}  // namespace

LensModel* CreateLensFromDocuments(XmlDocument* profileDocument, XmlDocument* lockDocument) {
    std::int32_t profileType = -1, lockType = -1;
    if (!ReadLensType(profileDocument, profileType) || !ReadLensType(lockDocument, lockType)) return nullptr;
    if (profileType != lockType) return nullptr;
    switch (profileType) {
        case kLensTypeRound:
            return MakeLens<RoundLens, RoundLensProfile>(CreateRoundLensProfile, CreateRoundLens, profileDocument,
                                                         lockDocument);
        case kLensTypeFisheye:
            return MakeLens<FisheyeLens, FisheyeLensProfile>(CreateFisheyeLensProfile, CreateFisheyeLens,
                                                             profileDocument, lockDocument);
        default:
            return nullptr;
    }
}
