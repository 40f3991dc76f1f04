// Feeds arbitrary bytes as a .pan document. A document that is read is drawn small (its stored
// extent may ask for anything up to the largest picture), and what it writes back must read again:
// a file the program saves is always one it can open. (The bytes need not come back the same: an
// ordinary picture's window is fitted to the screen when the document is read.)
#include "oskerra_doc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    COskerraDoc document;
    if (document.ReadStream(data, size) != 0) return 0;
    std::vector<std::uint8_t> written;
    if (!document.WriteStream(written)) __builtin_trap();
    COskerraDoc again;
    if (again.ReadStream(written.data(), written.size()) != 0) __builtin_trap();

    document.SetExtent(64, 48);
    document.SetZoomFactors(1, 1);
    (void)document.BuildScreen();
    (void)document.BuildPresentation();
    return 0;
}
