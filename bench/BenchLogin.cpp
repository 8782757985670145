// Prints how long the access window takes from the click on OK to the menu window of a large
// project (50 programs, a menu of 256 entries on four levels, 100 big buttons), against the
// bare Firebird client running the statements that login sent. Embedded, and through the
// loopback server when QUENDRA_SERVER is set.

#include "BenchComune.h"
#include "CollegamentoLento.h"
#include "SequenzaDiRiferimento.h"

#include "app/Applicazione.h"
#include "app/BaseMain.h"
#include "datamodule/TabX.h"
#include "fb/Errore.h"
#include "fb/Valori.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace {

using bench::Libreria;
using bench::Orologio;
using fb::Quota;

// Programs 1 to 50, each linked to project 1; the odd ones get an icon, so 25 of them, which is
// the Programmi / 2 the header in main prints.
constexpr int Programmi = 50;
// Big buttons, laid out by IstruzionePulsantone ten to a row, each with its own glyph file written
// by CreaGrafica.
constexpr int Pulsantoni = 100;
// Entries of the menu bar, then the children of each entry one level down.
constexpr int FigliPerLivello[] = {4, 3, 4, 4};
// Parameters named by the "<LINEA>" captions; the last ones have no value stored.
constexpr int Etichette = 8;
// Only Etichetta0 to Etichetta4 get a stored value, while captions can name up to Etichetta7 (menu
// % 8), so Etichetta5 to Etichetta7 are looked up and found missing.
constexpr int EtichetteConValore = 5;

// ---- the project -------------------------------------------------------------------------

QColor Colore(int i) {
    // The hue steps by 47 degrees modulo 360, so neighbouring numbers get distinct colours: 1
    // gives hue 47, 8 gives 376 % 360 = 16.
    return QColor::fromHsv((i * 47) % 360, 160, 200);
}

// A 32 by 32 rounded square in the program's colour on a transparent ground, written as ICO; a
// failed write aborts the setup with an exception.
void SalvaIcona(const QString& percorso, int i) {
    QImage immagine(32, 32, QImage::Format_ARGB32);
    immagine.fill(Qt::transparent);
    QPainter pittore(&immagine);
    pittore.setBrush(Colore(i));
    pittore.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    pittore.end();
    if (!immagine.save(percorso, "ICO"))
        throw std::runtime_error("cannot write " + percorso.toStdString());
}

// A white 32 by 32 bitmap with a coloured block whose left edge shifts by i % 8 pixels, so glyph 3
// starts at x 9; written as BMP, failing the same way as the icons.
void SalvaGlifo(const QString& percorso, int i) {
    QImage immagine(32, 32, QImage::Format_RGB32);
    immagine.fill(Qt::white);
    QPainter pittore(&immagine);
    pittore.fillRect(QRect(6 + i % 8, 6, 16, 20), Colore(i));
    pittore.end();
    if (!immagine.save(percorso, "BMP"))
        throw std::runtime_error("cannot write " + percorso.toStdString());
}

// The ICONA column and the icon files both use this test, so a program has an icon row exactly
// when its file is written.
bool ConIcona(int programma) {
    return programma % 2 == 1;
}

// Files go into the installation's Grafica folder, under the same names the PROGRAMMI and
// PULSANTONI rows quote.
void CreaGrafica(const bench::Installazione& installazione) {
    const QString grafica = installazione.Directory() + QStringLiteral("Grafica/");
    for (int p = 1; p <= Programmi; ++p)
        if (ConIcona(p))
            SalvaIcona(grafica + QStringLiteral("Programma%1.ico").arg(p), p);
    for (int b = 1; b <= Pulsantoni; ++b)
        SalvaGlifo(grafica + QStringLiteral("Pulsante%1.bmp").arg(b), b);
}

// One DETTMENU row before it becomes SQL; Menu is the entry's number within its program and Padre
// the Menu of the entry one level up.
struct Voce {
    int Programma = 0;
    int Menu = 0;
    int Livello = 0;
    int Padre = 0; // 0 for the menu bar
    QString Descrizione;
    bool Foglia = false;
    bool Rapida = false;
    bool Modo2 = false;
};

// The "-" test comes first, so it wins even on a multiple of 7. Below the bar, every seventh entry
// carries a caption naming a parameter: entry 7 asks for Etichetta7, entry 14 for Etichetta6.
QString DescrizioneVoce(int menu, int livello, int indice, int indicePadre) {
    if (livello == 3 && indice == 2 && indicePadre % 2 == 0)
        return QStringLiteral("-");
    if (livello > 0 && menu % 7 == 0)
        return QStringLiteral("Voce %1 <LINEA>Etichetta%2</LINEA>").arg(menu).arg(menu % Etichette);
    return QStringLiteral("Voce %1").arg(menu);
}

// Depth first, so every entry's children follow it.
void AggiungiFigli(std::vector<Voce>& voci, int livello, int padre, int indicePadre) {
    // Four levels, so level 3 entries are the leaves; the counts give 4 + 12 + 48 + 192 = 256
    // entries for program 1.
    constexpr int Livelli = static_cast<int>(std::size(FigliPerLivello));
    for (int i = 0; i < FigliPerLivello[livello]; ++i) {
        Voce voce;
        voce.Programma = 1;
        // The number is taken just before the push and each entry's children are added right after
        // it, so numbering is pre-order: 1 is the first bar entry, 2 its first child, 3 that
        // child's first child, 4 to 7 its leaves.
        voce.Menu = static_cast<int>(voci.size()) + 1;
        voce.Livello = livello;
        voce.Padre = padre;
        voce.Descrizione = DescrizioneVoce(voce.Menu, livello, i, indicePadre);
        voce.Foglia = livello + 1 == Livelli;
        // Only leaves can be quick (every sixteenth number) or open in mode 2 (every fifth); both
        // can hold at once, as for leaf 80.
        voce.Rapida = voce.Foglia && voce.Menu % 16 == 0;
        voce.Modo2 = voce.Foglia && voce.Menu % 5 == 0;
        voci.push_back(voce);
        // The child's position i is passed down as indicePadre, which decides where the "-"
        // entries fall on the next level.
        if (!voce.Foglia)
            AggiungiFigli(voci, livello + 1, voce.Menu, i);
    }
}

// Program 1's menu, then the small menus of the others: a bar entry with two entries under
// it, the first one quick.
std::vector<Voce> Menu() {
    std::vector<Voce> voci;
    AggiungiFigli(voci, 0, 0, 0);
    for (int p = 2; p <= Programmi; ++p) {
        // Fields follow the declaration order of Voce: program, entry, level, parent, caption,
        // leaf, quick, mode 2; "Elenco" is the quick leaf and "Stampa" the mode 2 one.
        voci.push_back({p, 1, 0, 0, QStringLiteral("Archivi"), false, false, false});
        voci.push_back({p, 2, 1, 1, QStringLiteral("Elenco"), true, true, false});
        voci.push_back({p, 3, 1, 1, QStringLiteral("Stampa"), true, false, true});
    }
    return voci;
}

// A text value, or NULL when there is none.
QString QuotaONull(bool presente, const QString& valore) {
    // NULL is written unquoted so the column is left empty rather than holding text.
    return presente ? Quota(valore) : QStringLiteral("NULL");
}

QString IstruzioneVoce(const Voce& v) {
    // Mode 2 leaves call Apri2X and other leaves ApriX; entries that are not leaves get NULL for
    // both DLL and FUNZIONE.
    const QString funzione = v.Modo2 ? QStringLiteral("Apri2X") : QStringLiteral("ApriX");
    return QStringLiteral("INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, "
                          "DESCRIZIONE, VOCERAPIDA, LIVELLO2VERSIONE, DLL, FUNZIONE) "
                          "VALUES (%1, %2, %3, %4, '1', %5, %6, %7, %8, %9)")
        .arg(v.Programma)
        .arg(v.Menu)
        .arg(v.Livello)
        .arg(v.Padre ? QString::number(v.Padre) : QStringLiteral("NULL"))
        .arg(Quota(v.Descrizione), QuotaONull(v.Rapida, fb::FlagImpostato),
             QuotaONull(v.Modo2, fb::FlagImpostato), QuotaONull(v.Foglia, Libreria),
             QuotaONull(v.Foglia, funzione));
}

QString IstruzioneProgramma(int p) {
    return QStringLiteral("INSERT INTO PROGRAMMI (CODICE, DESCRIZIONE, ICONA) VALUES (%1, %2, %3)")
        .arg(p)
        .arg(Quota(QStringLiteral("Programma %1").arg(p)),
             QuotaONull(ConIcona(p), QStringLiteral("Programma%1.ico").arg(p)));
}

// Ten in a row, right of the program bar.
QString IstruzionePulsantone(int b) {
    // Button 1 sits at (200, 10), button 11 at (200, 54), button 100 at (596, 406): 40 by 40 with
    // a 4 pixel gap. Every button calls ApriX in the bench library.
    return QStringLiteral(
               "INSERT INTO PULSANTONI (ID, PROGETTO, VISIBILE, POS_X, POS_Y, LARGHEZZA, "
               "ALTEZZA, NOME, NOMEIMMAGINE, DLL, FUNZIONE) "
               "VALUES (%1, 1, '1', %2, %3, 40, 40, %4, %5, %6, %7)")
        .arg(b)
        .arg(200 + (b - 1) % 10 * 44)
        .arg(10 + (b - 1) / 10 * 44)
        .arg(Quota(QStringLiteral("P%1").arg(b)), Quota(QStringLiteral("Pulsante%1.bmp").arg(b)),
             Quota(Libreria), Quota(QStringLiteral("ApriX")));
}

// The user rows from bench::IstruzioniUtente come first, then the programs and their link to
// project 1, the menus, the buttons, the caption values and the window position.
QStringList IstruzioniProgetto(const bench::Installazione& installazione) {
    QStringList istruzioni = bench::IstruzioniUtente(installazione);
    for (int p = 1; p <= Programmi; ++p) {
        istruzioni.append(IstruzioneProgramma(p));
        istruzioni.append(
            QStringLiteral("INSERT INTO DETTPROGETTI (PROGETTO, PROGRAMMA) VALUES (1, %1)").arg(p));
    }
    for (const Voce& voce : Menu())
        istruzioni.append(IstruzioneVoce(voce));
    for (int b = 1; b <= Pulsantoni; ++b)
        istruzioni.append(IstruzionePulsantone(b));
    // Caption values take progressivi 2 to 6, while IstruzioniAltraDitta uses 20 to 25, so the two
    // sets never share a number.
    for (int e = 0; e < EtichetteConValore; ++e)
        istruzioni.append(bench::IstruzioneParametro(QStringLiteral("Etichetta%1").arg(e),
                                                     QStringLiteral("valore %1").arg(e), e + 2));
    // The window opens where this user left it.
    istruzioni.append(QStringLiteral("INSERT INTO STOPOS1 (CODICESITUAZIONE, CODICEUTENTE, "
                                     "CODICEPROGETTO, POSX, POSY, DIMX, DIMY) "
                                     "VALUES (1, 1, 1, 40, 30, 800, 600)"));
    return istruzioni;
}

// ---- the login and the change of company ------------------------------------------------

// The other company of the user: the same archive and captions, so F9 rebuilds everything.
const QString AltraDitta = QStringLiteral("BETA");

// Each parameter is generated for the bench company and then its quoted company code is replaced
// by BETA's; the archive parameter names the same archive file, so F9 reopens the same data.
QStringList IstruzioniAltraDitta(const bench::Installazione& installazione) {
    const auto parametro = [](const QString& nome, const QString& valore, int progressivo) {
        return bench::IstruzioneParametro(nome, valore, progressivo)
            .replace(Quota(bench::DittaBench), Quota(AltraDitta));
    };
    QStringList istruzioni{parametro(QStringLiteral("Archivio"), installazione.FileArchivio(), 20)};
    for (int e = 0; e < EtichetteConValore; ++e)
        istruzioni.append(parametro(QStringLiteral("Etichetta%1").arg(e), QStringLiteral("valore %1").arg(e), 21 + e));
    return istruzioni;
}

// What the project describes, as either path must build it.
bench::MenuCostruito MenuAtteso() {
    // Voci counts only program 1's 256 entries, while Rapide sums the quick entries of every
    // program, including the 49 "Elenco" entries.
    bench::MenuCostruito atteso;
    atteso.Programmi = Programmi;
    atteso.Pulsantoni = Pulsantoni;
    for (const Voce& v : Menu()) {
        atteso.Voci += v.Programma == 1;
        atteso.Rapide += v.Rapida;
    }
    return atteso;
}

// All four counts must match; the message reports what was built, so it can be set against
// MenuAtteso.
void VerificaCostruito(const char* chi, const bench::MenuCostruito& c) {
    const bench::MenuCostruito a = MenuAtteso();
    if (c.Programmi != a.Programmi || c.Rapide != a.Rapide || c.Voci != a.Voci || c.Pulsantoni != a.Pulsantoni)
        throw std::runtime_error(QStringLiteral("%1 did not build the project: %2 programs, %3 quick entries, "
                                                "%4 menu entries, %5 big buttons")
                                     .arg(QLatin1String(chi))
                                     .arg(c.Programmi)
                                     .arg(c.Rapide)
                                     .arg(c.Voci)
                                     .arg(c.Pulsantoni)
                                     .toStdString());
}

// A login or F9 that did not reach the menu the project describes is no figure at all.
void VerificaMenu(const TBaseMainForm& finestra, const QString& ditta) {
    // Null slots in Voci are not counted, and the program count is taken from the size of Gruppi.
    bench::MenuCostruito c;
    for (const QAction* voce : finestra.Voci)
        c.Voci += voce != nullptr;
    c.Programmi = static_cast<int>(finestra.Gruppi.size());
    c.Rapide = static_cast<int>(finestra.VociRapide.size());
    c.Pulsantoni = static_cast<int>(finestra.Pulsantoni.size());
    VerificaCostruito("the window", c);
    // Beyond the shape, the session must be open, the main menu tag 1 and the company the one
    // asked for, so an F9 that stayed on the old company fails here.
    if (!finestra.SessioneAperta || finestra.TagMenuPrincipale != 1 || finestra.TabXForm->GetDitta() != ditta)
        throw std::runtime_error("the window is not logged in on the expected company");
}

struct Percorso {
    bench::Misure Login, Ditta;
};

struct Risultato {
    Percorso Nostro, Riferimento;
    int Messaggi = 0;
};

// A fresh window with the user chosen and made visible.
std::unique_ptr<TBaseMainForm> NuovaFinestra() {
    // processEvents lets the show take effect before the user is chosen.
    auto finestra = std::make_unique<TBaseMainForm>();
    finestra->show();
    QApplication::processEvents();
    bench::ScegliUtente(*finestra);
    return finestra;
}

// The click on OK, then F9 to the other company.
void GiroNostro(const bench::Modo& modo, Percorso& p) {
    // The window lives for this round only and is destroyed on return, so every timed login starts
    // from a fresh window.
    const auto finestra = NuovaFinestra();
    bench::Misura(modo, p.Login, [&] { finestra->ButtonOk->click(); });
    VerificaMenu(*finestra, bench::DittaBench);
    // scelta is kept alive across the timed CambioDitta, with AltraDitta as its choice.
    bench::SceltaDitta scelta(AltraDitta);
    bench::Misura(modo, p.Ditta, [&] { finestra->CambioDitta(); });
    VerificaMenu(*finestra, AltraDitta);
}

void GiroRiferimento(const bench::Modo& modo, const bench::Installazione& installazione, Percorso& p) {
    // A new sequence each round, so its statement counter starts again from the login.
    bench::SequenzaDiRiferimento sequenza(installazione.NomeUtenti(), installazione.NomeArchivio());
    bench::Misura(modo, p.Login, [&] { sequenza.Login(bench::UtenteBench, QString()); });
    VerificaCostruito("the reference login", sequenza.Menu());
    p.Login.Istruzioni = sequenza.Istruzioni();
    bench::Misura(modo, p.Ditta, [&] { sequenza.CambioDitta(AltraDitta); });
    VerificaCostruito("the reference F9", sequenza.Menu());
    // Istruzioni is cumulative, so the F9 count is the total minus the login's; both are
    // overwritten each round with the latest values.
    p.Ditta.Istruzioni = sequenza.Istruzioni() - p.Login.Istruzioni;
}

// Statements our path sends, from a recorded round (never a timed one).
void ContaIstruzioni(Percorso& p, bool elenca, const QString& nomeModo) {
    const auto finestra = NuovaFinestra();
    // Recording and timing happen in separate rounds, so the cost of recording never enters a
    // measurement.
    const bench::Registrazione login = bench::Registra(*finestra, [&] { finestra->ButtonOk->click(); });
    bench::SceltaDitta scelta(AltraDitta);
    const bench::Registrazione ditta = bench::Registra(*finestra, [&] { finestra->CambioDitta(); });
    p.Login.Istruzioni = static_cast<int>(login.Istruzioni.size());
    p.Ditta.Istruzioni = static_cast<int>(ditta.Istruzioni.size());
    if (elenca) {
        bench::StampaIstruzioni(nomeModo + QStringLiteral(" login"), login.Istruzioni);
        bench::StampaIstruzioni(nomeModo + QStringLiteral(" F9"), ditta.Istruzioni);
    }
}

Risultato MisuraModo(const bench::Modo& modo, const bench::Opzioni& o) {
    bench::Installazione installazione(modo.Server);
    CreaGrafica(installazione);
    installazione.Utenti(IstruzioniProgetto(installazione) + IstruzioniAltraDitta(installazione));
    // Each login opens a session and F9 moves the user; every round starts alike.
    const auto ripulisci = [&] {
        // The log rows each login adds are deleted and the user is moved back from BETA, so every
        // round logs in on the bench company against the same tables.
        installazione.Utenti({QStringLiteral("DELETE FROM KESTOLOG"),
                              QStringLiteral("UPDATE UTENTI SET DITTA=") + Quota(bench::DittaBench)});
    };

    bench::MessaggiBench messaggi;
    Risultato r;
    // The first window creates TABSCRIPT and loads the image plug-ins.
    ripulisci();
    // Besides counting, this round runs before any timed one and so takes the first-window costs
    // noted above.
    ContaIstruzioni(r.Nostro, o.Elenco, modo.Nome);
    // Message boxes from the counting round are left out; only those of the timed rounds are
    // reported.
    const int messaggiPrima = messaggi.Mostrati;
    const auto nostro = [&] {
        if (o.Nostro) {
            ripulisci();
            GiroNostro(modo, r.Nostro);
        }
    };
    const auto riferimento = [&] {
        if (o.Nudo) {
            ripulisci();
            GiroRiferimento(modo, installazione, r.Riferimento);
        }
    };
    // Even rounds run our path first and odd rounds the reference first, so neither path always
    // runs first.
    for (int giro = 0; giro < o.Giri; ++giro) {
        if (giro % 2 == 0) {
            nostro();
            riferimento();
        } else {
            riferimento();
            nostro();
        }
    }
    r.Messaggi = messaggi.Mostrati - messaggiPrima;
    return r;
}

void Stampa(const bench::Modo& modo, const Risultato& r) {
    // Each line sets our figure for one operation beside the reference one, with this mode's
    // targets.
    bench::StampaRiga(modo, "login", r.Nostro.Login, r.Riferimento.Login, bench::Obiettivo(modo, "<= 0.2", "<= 1.0"));
    bench::StampaRiga(modo, "F9", r.Nostro.Ditta, r.Riferimento.Ditta, bench::Obiettivo(modo, "<= 0.5", "-"));
    if (r.Messaggi)
        std::printf("%-12s note: %d message boxes appeared during the timed runs (see stderr)\n",
                    qPrintable(modo.Nome), r.Messaggi);
}

} // namespace

// The offscreen platform is used unless the environment already names one.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplicazione app(argc, argv);
    bench::TaciAvvisiOffscreen();
    bench::Opzioni o;
    // Exits with 2 when the options are not accepted.
    if (!bench::LeggiOpzioni(app,
                             QStringLiteral("Time from OK to the menu window of a large project, and of F9 to "
                                            "the other company, against the reference sequence."),
                             9, o, QStringLiteral("0,5")))
        return 2;

    const QString server = bench::ServerDiProva();
    // The 25 with icons is Programmi / 2, matching the odd programs ConIcona picks.
    std::printf("bench_login: %d programs (%d with icons), a menu of 256 entries on four levels, "
                "%d big buttons with glyphs; median of %d rounds, a fresh window each\n\n",
                Programmi, Programmi / 2, Pulsantoni, o.Giri);
    bench::StampaIntestazione();
    // The callback runs for each mode MisuraNeiModi chooses, each time building a fresh
    // installation in MisuraModo; the value it returns becomes the exit code.
    const int esito = bench::MisuraNeiModi(server, o, [&o](const bench::Modo& modo) {
        Stampa(modo, MisuraModo(modo, o));
    });
    std::printf("\nref: the reference sequence (one statement per question: a count per menu entry, a select per "
                "program's quick entries, a parameter read per caption) through the bare client, in the same "
                "transactions; it builds no widget. trips: round trips over the link (client speaks after an "
                "answer), attaching the archive included. F9 starts at the key and includes the company "
                "dialog, answered as soon as it shows.\n");
    return esito;
}
