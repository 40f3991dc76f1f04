#include "files/outside_codec.h"

#include "dynamic_library.h"

namespace {

// The binding is process-wide state: one plugin per process, bound before main and released at exit.
struct OutsideCodecBinding {
    DynamicLibrary library;
    OutsideCodecEntries entries;

    OutsideCodecBinding() { Bind(kOutsideCodecLibraryName); }

    bool Bind(const std::string& name) {
        Unbind();
        // The engine's own folder comes first, so that the plugin shipped beside a deliverable wins
        // over any other copy on the loader's path.
        if (!library.Open(name, ModuleFolder(reinterpret_cast<const void*>(&OutsideCodec)))) return false;
        entries.saveBitmapAsFile = reinterpret_cast<SaveBitmapAsFileEntry>(library.Symbol("SaveBitmapAsFileImpl"));
        entries.loadBitmapFromFile =
            reinterpret_cast<LoadBitmapFromFileEntry>(library.Symbol("LoadBitmapFromFileImpl"));
        entries.loadBitmapFromFile32 =
            reinterpret_cast<LoadBitmapFromFileEntry>(library.Symbol("LoadBitmapFromFileImpl32"));
        entries.loadBitmapFromStream =
            reinterpret_cast<LoadBitmapFromStreamEntry>(library.Symbol("LoadBitmapFromStreamImpl"));
        entries.loadBitmapFromStream32 =
            reinterpret_cast<LoadBitmapFromStreamEntry>(library.Symbol("LoadBitmapFromStreamImpl32"));
        return true;
    }

    void Unbind() {
        entries = OutsideCodecEntries{};
        library.Close();
    }
};

OutsideCodecBinding& Binding() {
    static OutsideCodecBinding binding;
    return binding;
}

// Binds at start-up rather than at first use, as the deliverables expect the plugin to be in place
// (or known to be missing) before any picture is touched.
[[maybe_unused]] const bool kBoundAtStart = (Binding(), true);

}  // namespace

const OutsideCodecEntries& OutsideCodec() { return Binding().entries; }

bool BindOutsideCodec(const std::string& library) { return Binding().Bind(library); }

void UnbindOutsideCodec() { Binding().Unbind(); }
