// Backups for `save import`: any text either is refused with a message or gives entries that
// the game's own store takes and a start reads without damage.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/SaveBackup.h"
#include "platform/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace outpost;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto entries = ParseBackup(text, /*allowEmpty=*/false, error);
    if (!entries) {
        if (error.empty()) std::abort();
        for (unsigned char c : error) {
            if (c < 0x20 || c == 0x7f) std::abort();  // messages are printable
        }
        return 0;
    }
    if (entries->empty()) std::abort();
    MemoryStore store;
    store.WriteAll(*entries, /*clearFirst=*/true);
    if (store.All().size() != entries->size()) std::abort();
    return 0;
}
