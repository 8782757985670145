// Prints how long the demo's editing window takes on an archive table of customers of a
// few sizes (12 rows, 100,000, 1,000,000 by default; --rows=n,n,...): opening it until the
// grid is painted, and saving one edited row in view (the lock as editing starts, the post,
// the commit and the re-read), against the bare Firebird client running the statements that
// each sent; and the peak memory of the process while the window opens. Embedded, and through
// the loopback server when QUENDRA_SERVER is set.

#include "BenchComune.h"
#include "CollegamentoLento.h"

#include "app/Applicazione.h"
#include "datamodule/TabX.h"
#include "fb/Errore.h"
#include "fb/Valori.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTableView>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using bench::Orologio;

// The rows an editing dataset reads at its opening.
constexpr int RighePerPagina = 100;

// The process's peak resident memory starts again from what it holds now.
void AzzeraPicco() {
    std::ofstream azzera("/proc/self/clear_refs");
    azzera << "5";
}

// The peak resident memory since the last AzzeraPicco, in MB.
double PiccoMb() {
    std::ifstream stato("/proc/self/status");
    std::string riga;
    while (std::getline(stato, riga))
        if (riga.rfind("VmHWM:", 0) == 0)
            return std::stod(riga.substr(6)) / 1024.0;
    return -1;
}

using Apertura = int32_t (*)(int32_t, int32_t);

// The window of the demo library, opened by its export as a menu launch would.
QWidget* ApriFinestra(Apertura apri) {
    apri(1, 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("ClientiForm") && w->isVisible())
            return w;
    throw std::runtime_error("the customers' window did not open (see the boxes on stderr)");
}

// Painted where it opened, as the user first sees it.
void Dipingi(QWidget* finestra) {
    finestra->repaint();
    QApplication::processEvents();
}

// The user clicks the name in the second row in view: the grid moves there and repaints.
// Not part of the save.
QModelIndex ScegliRiga(QWidget* finestra) {
    auto* griglia = finestra->findChild<QTableView*>(QStringLiteral("Griglia"));
    const QModelIndex cella = griglia->model()->index(std::min(1, griglia->model()->rowCount() - 1), 1);
    griglia->setCurrentIndex(cella);
    QApplication::processEvents();
    return cella;
}

// The name the save of a round writes.
QString NomeModificato(int giro) {
    return QStringLiteral("Modificato %1").arg(giro);
}

// Edits the name in that cell and saves it with the window's own button.
void SalvaUnaRiga(QWidget* finestra, const QModelIndex& cella, int giro) {
    auto* griglia = finestra->findChild<QTableView*>(QStringLiteral("Griglia"));
    if (!griglia->model()->setData(cella, NomeModificato(giro)))
        throw std::runtime_error("the edit was refused (see the boxes on stderr)");
    finestra->findChild<QAbstractButton*>(QStringLiteral("ButtonSalva"))->click();
    QApplication::processEvents();
}

std::set<bench::ChiaveTransazione> Attive(const TTabXForm& tabx) {
    std::set<bench::ChiaveTransazione> attive;
    bench::AggiungiSeAttiva(attive, tabx.IBTransaction1);
    return attive;
}

template <typename Operazione> bench::Registrazione Registra(const TTabXForm& tabx, Operazione operazione) {
    bench::Registrazione r;
    r.AttivePrima = Attive(tabx);
    {
        bench::Registratore registratore;
        operazione();
        r.Istruzioni = std::move(registratore.Istruzioni);
    }
    r.AttiveDopo = Attive(tabx);
    return r;
}

struct Misure {
    std::size_t Istruzioni = 0;
    std::vector<double> Nostro, Nudo;
};

struct Risultato {
    QString Modo;
    int Righe = 0;
    Misure Apertura, Salvataggio;
    double PiccoApertura = 0; // MB
    int Messaggi = 0;
};

Risultato MisuraModo(const QString& modo, const QString& server, const bench::Opzioni& o, int righe) {
    bench::Installazione installazione(server);
    installazione.Archivio(bench::IstruzioniClienti(righe));
    const QString copia = installazione.Directory() + QStringLiteral("Anagrafiche.so");
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Anagrafiche.so"), copia))
        throw std::runtime_error("cannot copy Anagrafiche.so beside the installation");
    void* libreria = dlopen(QFile::encodeName(copia).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto apri = libreria ? reinterpret_cast<Apertura>(dlsym(libreria, "ApriClientiX")) : nullptr;
    if (apri == nullptr)
        throw std::runtime_error("Anagrafiche.so cannot be loaded or lacks ApriClientiX");

    bench::MessaggiBench messaggi;
    TTabXForm tabx(nullptr, TTabXForm::SorgenteDatabase);
    tabx.Crea();
    tabx.Inserisci(QStringLiteral("QVR"), QStringLiteral("Archivio"), QString(), installazione.NomeArchivio(),
                   QString(), QString(), QString(), QString(), QStringLiteral("0"));
    tabx.ConnettiDatabase1(QStringLiteral("Archivio"));

    // Once unrecorded, so that every later run meets warm caches alike.
    delete ApriFinestra(apri);
    Risultato r;
    bench::Registrazione apertura, salvataggio;
    QWidget* finestra = nullptr;
    AzzeraPicco();
    finestra = ApriFinestra(apri);
    Dipingi(finestra);
    r.PiccoApertura = PiccoMb();
    delete finestra;
    apertura = Registra(tabx, [&] {
        finestra = ApriFinestra(apri);
        Dipingi(finestra);
    });
    const QModelIndex cella = ScegliRiga(finestra);
    // The recorded save finds the row by the values it had; before each replay the row has
    // them again, so that the bare client updates the row as the window did, not nothing.
    const QString codice = fb::Quota(cella.sibling(cella.row(), 0).data(Qt::EditRole).toLongLong());
    const QString rimetti = QStringLiteral("UPDATE CLIFOR SET RAGIONESOCIALE=%1 WHERE CODICE=%2")
                                .arg(fb::Quota(cella.data(Qt::EditRole).toString()), codice);
    salvataggio = Registra(tabx, [&] { SalvaUnaRiga(finestra, cella, 0); });
    delete finestra;
    bench::VerificaRiproducibile(apertura.Istruzioni);
    bench::VerificaRiproducibile(salvataggio.Istruzioni);
    if (o.Elenco) {
        bench::StampaIstruzioni(modo + QStringLiteral(" open"), apertura.Istruzioni);
        bench::StampaIstruzioni(modo + QStringLiteral(" save"), salvataggio.Istruzioni);
    }
    bench::ClientNudo nudo;
    nudo.Attacca(installazione.NomeArchivio());
    nudo.MassimoRighe = RighePerPagina;

    r.Modo = modo;
    r.Righe = righe;
    r.Apertura.Istruzioni = apertura.Istruzioni.size();
    r.Salvataggio.Istruzioni = salvataggio.Istruzioni.size();
    const int messaggiPrima = messaggi.Mostrati;
    for (int giro = 0; giro < o.Giri; ++giro) {
        if (o.Nostro) {
            const auto inizio = Orologio::now();
            finestra = ApriFinestra(apri);
            Dipingi(finestra);
            const auto aperta = Orologio::now();
            const QModelIndex cella = ScegliRiga(finestra);
            const auto scelta = Orologio::now();
            SalvaUnaRiga(finestra, cella, giro + 1);
            const auto fine = Orologio::now();
            r.Apertura.Nostro.push_back(bench::Ms(aperta - inizio));
            r.Salvataggio.Nostro.push_back(bench::Ms(fine - scelta));
            delete finestra;
        }
        if (o.Nudo) {
            r.Apertura.Nudo.push_back(nudo.Riproduci(apertura));
            installazione.Archivio({rimetti});
            r.Salvataggio.Nudo.push_back(nudo.Riproduci(salvataggio));
        }
    }
    if (o.Nudo) {
        // The last replay left the row as the recorded save writes it.
        const auto righe = installazione.Leggi(
            QStringLiteral("archivio/archivio.fdb"),
            QStringLiteral("SELECT RAGIONESOCIALE FROM CLIFOR WHERE CODICE=") + codice);
        if (righe.size() != 1 || righe[0].value(0) != NomeModificato(0))
            throw std::runtime_error(
                "the bare client's save changed no row: it would be timed doing less");
    }
    r.Messaggi = messaggi.Mostrati - messaggiPrima;
    return r;
}

void StampaRiga(const Risultato& r, const char* cosa, const Misure& m, double picco) {
    const double nostro = bench::Mediana(m.Nostro);
    const double nudo = bench::Mediana(m.Nudo);
    const auto [minimo, massimo] = std::minmax_element(m.Nostro.begin(), m.Nostro.end());
    std::printf("%-12s %9d %-18s %6zu %9.1f %7.1f-%-7.1f %8.1f %6.2f", qPrintable(r.Modo), r.Righe, cosa,
                m.Istruzioni, nostro, *minimo, *massimo, nudo, nostro / nudo);
    if (picco > 0)
        std::printf(" %8.1f", picco);
    std::printf("\n");
}

void Stampa(const Risultato& r) {
    StampaRiga(r, "open, painted", r.Apertura, r.PiccoApertura);
    StampaRiga(r, "save one row", r.Salvataggio, 0);
    if (r.Messaggi)
        std::printf("%-12s note: %d message boxes appeared during the timed runs (see stderr)\n", qPrintable(r.Modo),
                    r.Messaggi);
}

// "--rows=12,100000" taken out of the arguments, which the common options do not know.
std::vector<int> LeggiRighe(int& argc, char** argv) {
    std::vector<int> righe{12, 100000, 1000000};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) != 0)
            continue;
        righe.clear();
        for (const QString& n : QString::fromLatin1(argv[i] + 7).split(QLatin1Char(','), Qt::SkipEmptyParts))
            righe.push_back(n.toInt());
        for (int j = i; j < argc - 1; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return righe;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<int> dimensioni = LeggiRighe(argc, argv);
    TApplicazione app(argc, argv);
    bench::TaciAvvisiOffscreen();
    bench::Opzioni o;
    if (!bench::LeggiOpzioni(app,
                             QStringLiteral("The demo's editing window on customer tables of a few sizes "
                                            "(--rows=n,n,...), against the bare client."),
                             7, o))
        return 2;
    const QString server = bench::ServerDiProva();
    std::printf("bench_modifica: the customers' editing window; median of %d rounds (min-max of ours)\n\n", o.Giri);
    std::printf("%-12s %9s %-18s %6s %9s %15s %8s %6s %8s\n", "mode", "rows", "operation", "stmts", "ours ms",
                "spread", "bare ms", "ratio", "peak MB");
    const int esito = bench::MisuraNeiModi(server, o, [&o, &dimensioni](const bench::Modo& modo) {
        for (int righe : dimensioni)
            Stampa(MisuraModo(modo.Nome, modo.Server, o, righe));
    });
    std::printf("\nbare ms: the same statement texts, in order, through the client interface (prepare, execute, "
                "fetch the rows of a page (%d) as the window does, read blobs), each recorded transaction started and committed around its "
                "statements. ours ms: the window as a user meets it, grid painted. peak MB: the process's "
                "peak resident memory while the window opens and paints, counted from just before.\n",
                RighePerPagina);
    return esito;
}
