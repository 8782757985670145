// One workstation of the load benchmark: the real program start on the benchmark's
// installation, logged in as the user named, then working as an office user does until its
// time is up: a pause, then one of a launch of the critical window, a launch of a plain
// window, an edit of its own customer saved with the window's button, F9 to the other company,
// or F8 and a new login. It writes what it did and how long it took, one line each, on stdout:
//   login <ms>
//   sessione <code>                      the session that login opened
//   lancio critica|semplice <ms> aperta|rifiutata
//   clienti <ms>                         the customers' window opened
//   salva <ms>                           the button "Salva" clicked
//   salvato <company> <code> <name>      what that save left in the archive
//   ditta <ms>                           F9, answered as soon as the dialog shows
//   critica <company> <from> <to>        the critical window held, steady clock nanoseconds
//   errori <n>                           boxes other than the expected refusals, at the end
// Boxes go to stderr and are answered OK.
//   bench_postazione <installation> <user> <seconds> <seed> <pause min ms> <pause max ms>

#include "BenchComune.h"

#include "app/BaseMain.h"
#include "app/Programma.h"
#include "datamodule/TabX.h"
#include "fb/Query.h"
#include "fb/Transazione.h"
#include "piattaforma/Messaggi.h"
#include "piattaforma/Percorsi.h"
#include "piattaforma/Protezione.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace {

using bench::Orologio;

// The menu of the benchmark's program, as bench_postazioni writes it.
constexpr int MenuCritica = 2;
constexpr int MenuSemplice = 3;
constexpr int MenuClienti = 4;

const QString Rifiuto = QStringLiteral("Errore: ci sono altre finestre critiche aperte");

class MessaggiPostazione : public piattaforma::Messaggi {
public:
    explicit MessaggiPostazione(QString utente) : utente_(std::move(utente)) {}
    piattaforma::Risposta Mostra(piattaforma::TipoMessaggio, const QString& testo,
                                 const QString&) override {
        if (testo.startsWith(Rifiuto)) {
            ++Rifiuti;
        } else {
            ++Errori;
            std::fprintf(stderr, "%s box: %s\n", qPrintable(utente_), qPrintable(testo));
        }
        return piattaforma::Risposta::Ok;
    }
    int Rifiuti = 0;
    int Errori = 0;

private:
    QString utente_;
};

void Scrivi(const QString& riga) {
    std::printf("%s\n", qPrintable(riga));
    std::fflush(stdout);
}

double MsDa(Orologio::time_point inizio) {
    return bench::Ms(Orologio::now() - inizio);
}

qint64 Ns(Orologio::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

struct Parametri {
    QString Utente;
    int Codice = 0; // the customer this workstation edits, in either company
    int Secondi = 0;
    unsigned Seme = 0;
    int PausaMin = 0, PausaMax = 0;
};

// The critical window while this workstation holds it.
struct Critica {
    QString Id, Ditta;
    Orologio::time_point Aperta;
};

class Postazione {
public:
    Postazione(TBaseMainForm& f, const Parametri& p, MessaggiPostazione& messaggi)
        : f_(f), p_(p), messaggi_(messaggi), caso_(p.Seme),
          libreria_(piattaforma::DirectoryEseguibile() + bench::Libreria),
          fine_(Orologio::now() + std::chrono::seconds(p.Secondi)) {}

    void Inizia() {
        Entra();
        Prossimo();
    }

private:
    void Prossimo() {
        std::uniform_int_distribution<int> pausa(p_.PausaMin, p_.PausaMax);
        QTimer::singleShot(pausa(caso_), &f_, [this] { Passo(); });
    }

    void Passo() {
        // Whatever fails is reported as a box and ends this step only, as a click would.
        piattaforma::EseguiProtetto([this] { Chiudi(); });
        if (Orologio::now() >= fine_) {
            Scrivi(QStringLiteral("errori %1").arg(messaggi_.Errori));
            f_.close();
            return;
        }
        const int scelta = std::uniform_int_distribution<int>(0, 99)(caso_);
        piattaforma::EseguiProtetto([this, scelta] {
            if (scelta < 25)
                Lancia(MenuCritica);
            else if (scelta < 50)
                Lancia(MenuSemplice);
            else if (scelta < 80)
                Modifica();
            else if (scelta < 92)
                CambiaDitta();
            else
                Rientra();
        });
        Prossimo();
    }

    void Entra() {
        f_.ComboUtenti1->setCurrentIndex(f_.ComboUtenti1->findText(p_.Utente));
        f_.EditPassword1->clear();
        const auto inizio = Orologio::now();
        f_.ButtonOk->click();
        const double ms = MsDa(inizio);
        if (!f_.SessioneAperta)
            throw std::runtime_error("the login did not open a session");
        Scrivi(QStringLiteral("login %1").arg(ms));
        Scrivi(QStringLiteral("sessione %1").arg(f_.CodiceSessione));
    }

    QAction& Voce(int menu) const {
        for (QAction* voce : f_.Voci)
            if (voce && voce->data().toInt() == menu)
                return *voce;
        throw std::runtime_error("the menu lacks an entry of the benchmark");
    }

    void Lancia(int menu) {
        const int prima = libreria_.Chiamate();
        const auto inizio = Orologio::now();
        Voce(menu).trigger();
        const double ms = MsDa(inizio);
        const bool aperta = libreria_.Chiamate() > prima;
        Scrivi(
            QStringLiteral("lancio %1 %2 %3")
                .arg(menu == MenuCritica ? QStringLiteral("critica") : QStringLiteral("semplice"))
                .arg(ms)
                .arg(aperta ? QStringLiteral("aperta") : QStringLiteral("rifiutata")));
        if (aperta && menu == MenuCritica)
            critica_ = Critica{UltimaFinestra(), f_.TabXForm->GetDitta(), Orologio::now()};
    }

    // The window identifier of this session's newest launch.
    QString UltimaFinestra() {
        f_.QueryAux->ApriSQL(
            {QStringLiteral("SELECT MAX(IDFINESTRA) FROM KESTOLOGFUNZ WHERE CODICESESSIONE=") +
             QString::number(f_.CodiceSessione)});
        const QString id = f_.QueryAux->Fields(0).AsString();
        f_.QueryAux->Close();
        return id;
    }

    // The critical window closes: its semaphore is freed as its library would free it.
    void Chiudi() {
        if (!critica_)
            return;
        const Critica c = *critica_;
        critica_.reset();
        const auto chiusa = Orologio::now();
        TTabXForm& modulo = *f_.TabXForm;
        fb::TTransazione transazione(&modulo.IBDatabase1);
        transazione.StartTransaction();
        fb::TQuery query(&modulo.IBDatabase1, &transazione);
        query.ImpostaSQL({QStringLiteral("UPDATE SEMAFORIF SET OCCUPATO=0 WHERE ID=") + c.Id});
        query.ExecSQL();
        transazione.Commit();
        Scrivi(QStringLiteral("critica %1 %2 %3").arg(c.Ditta).arg(Ns(c.Aperta)).arg(Ns(chiusa)));
    }

    static QWidget* FinestraClienti() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ClientiForm") && w->isVisible())
                return w;
        return nullptr;
    }

    // The customers' window: this workstation's customer renamed and saved, then closed.
    void Modifica() {
        auto inizio = Orologio::now();
        Voce(MenuClienti).trigger();
        QWidget* finestra = FinestraClienti();
        if (finestra == nullptr)
            throw std::runtime_error("the customers' window did not open");
        Scrivi(QStringLiteral("clienti %1").arg(MsDa(inizio)));
        auto* griglia = finestra->findChild<QTableView*>(QStringLiteral("Griglia"));
        QAbstractItemModel* modello = griglia->model();
        int riga = 0;
        while (riga < modello->rowCount() && modello->index(riga, 0).data().toInt() != p_.Codice)
            ++riga;
        if (riga == modello->rowCount())
            throw std::runtime_error("the workstation's customer is not in view");
        const QString nome = QStringLiteral("%1 %2").arg(p_.Utente).arg(++modifiche_);
        const int errori = messaggi_.Errori;
        inizio = Orologio::now();
        const bool accettata = modello->setData(modello->index(riga, 1), nome);
        if (accettata)
            finestra->findChild<QAbstractButton*>(QStringLiteral("ButtonSalva"))->click();
        const double ms = MsDa(inizio);
        if (accettata && messaggi_.Errori == errori) {
            Scrivi(QStringLiteral("salva %1").arg(ms));
            Scrivi(QStringLiteral("salvato %1 %2 %3")
                       .arg(f_.TabXForm->GetDitta())
                       .arg(p_.Codice)
                       .arg(nome));
        }
        // Closed with its delete on close; a failed save is then given up.
        finestra->close();
    }

    void CambiaDitta() {
        const QString altra = f_.TabXForm->GetDitta() == QStringLiteral("ALFA")
                                  ? QStringLiteral("BETA")
                                  : QStringLiteral("ALFA");
        bench::SceltaDitta scelta(altra);
        const auto inizio = Orologio::now();
        f_.CambioDitta();
        const double ms = MsDa(inizio);
        if (f_.TabXForm->GetDitta() != altra)
            throw std::runtime_error("F9 did not reach the other company");
        Scrivi(QStringLiteral("ditta %1").arg(ms));
    }

    void Rientra() {
        f_.CambioUtente();
        Entra();
    }

    TBaseMainForm& f_;
    Parametri p_;
    MessaggiPostazione& messaggi_;
    std::mt19937 caso_;
    bench::LibreriaBench libreria_;
    Orologio::time_point fine_;
    std::optional<Critica> critica_;
    int modifiche_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 7)
        return 2;
    piattaforma::ImpostaDirectoryEseguibile(QString::fromLocal8Bit(argv[1]));
    Parametri p;
    p.Utente = QString::fromUtf8(argv[2]);
    p.Codice = p.Utente.mid(p.Utente.indexOf(QLatin1Char('_')) + 1).toInt();
    p.Secondi = std::atoi(argv[3]);
    p.Seme = static_cast<unsigned>(std::atoi(argv[4]));
    p.PausaMin = std::atoi(argv[5]);
    p.PausaMax = std::atoi(argv[6]);
    MessaggiPostazione messaggi(p.Utente);
    bench::TaciAvvisiOffscreen();
    std::unique_ptr<Postazione> postazione;
    const int esito = EseguiProgramma(argc, argv, [&](TBaseMainForm& f) {
        piattaforma::ImpostaMessaggi(&messaggi);
        piattaforma::EseguiProtetto([&] {
            postazione = std::make_unique<Postazione>(f, p, messaggi);
            postazione->Inizia();
        });
        if (!postazione)
            f.close();
    });
    Scrivi(QStringLiteral("fine %1").arg(esito));
    return esito;
}
