// A function library for the administration benchmark: its form X entry writes a window
// handle into its launch's call log row, as a library with a window does, and counts its
// calls.

#include <quendra/Funzioni.h>
#include <quendra/Quendra.h>

#include <atomic>

namespace {

std::atomic<int32_t> chiamate{0};
std::atomic<int32_t> handleScritti{0};

} // namespace

QUENDRA_ESPORTA int32_t QUENDRA_STDCALL ApriFinestraX(int32_t, int32_t idFinestra) {
    ++chiamate;
    if (TTabXForm* modulo = DataModuleCorrente()) {
        // No window of this process has this id, so the program's end is never held up.
        if (modulo->ScritturaHandleDiApertura(idFinestra, 900000000000LL + idFinestra))
            ++handleScritti;
    }
    return 0;
}

QUENDRA_ESPORTA int32_t LibreriaFinestraBenchChiamate() {
    return chiamate;
}

QUENDRA_ESPORTA int32_t LibreriaFinestraBenchHandle() {
    return handleScritti;
}
