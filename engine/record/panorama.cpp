#include "record/panorama.h"

#include "record/ivp_text.h"

#include <cstring>
#include <new>

Panorama::~Panorama() { ReleaseAndClear(picture_); }

void Panorama::SetPicture(Bitmap24* picture) {
    // Reference the new picture before letting go of the old one: they may be the same.
    AssignRef(picture_, picture);
}

Panorama* CreatePanorama(int width, int height) {
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(new (std::nothrow) Panorama());
    if (!panorama) return nullptr;
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || picture->Create(width, height) == 0) return nullptr;
    panorama->SetPicture(picture.get());
    return panorama.release();
}

Panorama* CreatePanoramaFromXml(XmlElement* element, Bitmap24* picture) {
    if (picture == nullptr) return nullptr;
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(new (std::nothrow) Panorama());
    if (!panorama) return nullptr;
    panorama->SetPicture(picture);
    // A stored record that lacks a required value is damaged; a panorama built from it would
    // show the picture at angles nobody chose.
    if (element != nullptr && !ReadPanoramaViewXml(panorama->GetView(), element)) return nullptr;
    return panorama.release();
}

Panorama* CreatePanoramaFromXmlDocument(XmlDocument* document, Bitmap24* picture) {
    if (picture == nullptr || document == nullptr) return nullptr;
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(new (std::nothrow) Panorama());
    if (!panorama) return nullptr;
    panorama->SetPicture(picture);
    if (!ReadPanoramaViewXmlDocument(panorama->GetView(), document)) return nullptr;
    return panorama.release();
}

Panorama* CreatePanoramaFromIvp(Bitmap24* picture) {
    if (picture == nullptr) return nullptr;
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(new (std::nothrow) Panorama());
    if (!panorama) return nullptr;
    panorama->SetPicture(picture);
    if (!ReadIvp(panorama.get())) return nullptr;
    return panorama.release();
}

bool WriteIvp(Panorama* panorama) {
    if (panorama == nullptr || panorama->GetPicture() == nullptr) return false;
    std::string text;
    // A value that cannot be printed leaves the old comment in place rather than a broken text.
    if (!BuildIvpText(panorama->GetView(), text)) return false;
    return panorama->GetPicture()->SetComment(text.c_str()) != 0;
}

bool ReadIvp(Panorama* panorama) {
    if (panorama == nullptr || panorama->GetPicture() == nullptr) return false;
    const char* comment = panorama->GetPicture()->GetComment();
    if (comment == nullptr) return false;
    return ParseIvpText(comment, std::strlen(comment), panorama->GetView());
}
