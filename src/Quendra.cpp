// The program start. --version and --help answer on the terminal before anything else:
// no window, no display, no database.

#include "app/Programma.h"

#include <cstdio>
#include <cstring>

namespace {

const char TestoAiuto[] =
    "Uso: quendra [opzioni]\n"
    "Programma di accesso e menu di Quendra.\n"
    "\n"
    "Opzioni:\n"
    "  --dati <directory>  directory dei dati dell'installazione: database degli\n"
    "                      utenti (user/), dati.ini, NOMIDIT/, dosdevices/, Grafica/\n"
    "  --small             disposizione compatta per schermi piccoli\n"
    "  --version           mostra la versione ed esce\n"
    "  --help              mostra questo aiuto ed esce\n"
    "\n"
    "Senza --dati la directory dei dati è quella indicata dalla variabile QUENDRA_DATI;\n"
    "altrimenti, per il programma installato, /var/lib/quendra se l'amministratore\n"
    "l'ha creata, o ~/.local/share/Quendra dell'utente. Un programma compilato e non\n"
    "installato tiene i dati accanto a sé.\n"
    "\n"
    "Con il pacchetto quendra-demo, un utente senza directory dei dati propria (su una\n"
    "macchina dove l'amministratore non ne ha preparata una) apre l'installazione\n"
    "dimostrativa, creata al primo avvio in ~/.local/share/quendra-demo.\n";

bool E(const char* argomento, const char* nome) {
    return std::strcmp(argomento, nome) == 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (E(argv[i], "--version") || E(argv[i], "-v")) {
            std::printf("Quendra %s\n", QUENDRA_VERSIONE);
            return 0;
        }
        if (E(argv[i], "--help") || E(argv[i], "-h")) {
            std::fputs(TestoAiuto, stdout);
            return 0;
        }
        // The directory after --dati is not an option; without one the program would not
        // know where its data are.
        if (E(argv[i], "--dati") || E(argv[i], "--dati=")) {
            if (E(argv[i], "--dati=") || i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fputs("quendra: l'opzione --dati vuole una directory\n", stderr);
                return 2;
            }
            ++i;
        }
    }
    return EseguiProgramma(argc, argv);
}
