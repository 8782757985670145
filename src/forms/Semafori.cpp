#include "forms/Semafori.h"

#include "datamodule/TabX.h"
#include "db/Indici.h"
#include "db/Lotto.h"
#include "fb/Errore.h"
#include "fb/Valori.h"
#include "piattaforma/Messaggi.h"
#include "piattaforma/Protezione.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>

#include <algorithm>
#include <vector>

TSemaforiForm::TSemaforiForm(QWidget* owner, TTabXForm* dataModule)
    : TListaMarcabile(owner, dataModule, QStringLiteral("GridSemafori"), QStringLiteral("ID")),
      GridSemafori(Griglia()), TransazioneSemafori(&dataModule->IBDatabase1),
      QuerySemafori(&dataModule->IBDatabase1, &TransazioneSemafori),
      QueryAux(&dataModule->IBDatabase1, &TransazioneSemafori) {
    TransazioneSemafori.Params = dataModule->IBTransaction1.Params;
    setObjectName(QStringLiteral("SemaforiForm"));
    setWindowTitle(QStringLiteral("Gestione semafori - Utente:") + QLatin1Char(' ') + dataModule->GetNomeUser());
    resize(560, 242);
    GridSemafori->setGeometry(8, 24, 424, 178);
    Label1->move(8, 7);
    Label1->adjustSize();
    ButtonSel->setGeometry(439, 24, 105, 25);
    ButtonDeSel->setGeometry(439, 49, 105, 25);
    ButtonLiberaSemafori = CreaPulsante(QStringLiteral("ButtonLiberaSemafori"), QStringLiteral("&Libera semafori"),
                                        QRect(439, 74, 105, 25));
    connect(ButtonLiberaSemafori, &QPushButton::clicked, this,
            piattaforma::Protetto([this] { ButtonLiberaSemaforiClick(); }));
    ButtonChiudi->setGeometry(439, 179, 105, 25);
    Ancore.Registra(GridSemafori, TAncore::Tutti);
    for (QPushButton* pulsante : {ButtonSel, ButtonDeSel, ButtonLiberaSemafori})
        Ancore.Registra(pulsante, TAncore::AltoDestra);
    Ancore.Registra(ButtonChiudi, TAncore::BassoDestra);

    // Once the scroll has come to rest for this turn of the event loop.
    cercaInVista_.setSingleShot(true);
    cercaInVista_.setInterval(0);
    connect(&cercaInVista_, &QTimer::timeout, this,
            piattaforma::Protetto([this] { DetentoriInVista(); }));
    connect(GridSemafori->verticalScrollBar(), &QScrollBar::valueChanged, &cercaInVista_,
            qOverload<>(&QTimer::start));
    GridSemafori->viewport()->installEventFilter(this);

    RiavviaTransazione(TransazioneSemafori);
    ApriSemafori();
}

bool TSemaforiForm::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == GridSemafori->viewport() && evento->type() == QEvent::Resize)
        cercaInVista_.start();
    return TListaMarcabile::eventFilter(oggetto, evento);
}

// A missing table (an archive not yet maintained) leaves the grid empty.
void TSemaforiForm::ApriSemafori() {
    try {
        QuerySemafori.ApriSQL({QStringLiteral("SELECT * FROM SEMAFORIF"), QStringLiteral("WHERE OCCUPATO=1"),
                               QStringLiteral("ORDER BY ID DESC")});
    } catch (const fb::EErroreDB& e) {
        if (e.ConnessionePersa())
            throw;
        MostraRighe(nullptr);
        piattaforma::MostraErrore(QStringLiteral("Errore: tabella SEMAFORIF non esistente nell'archivio corrente. "
                                                 "Eseguire prima le manutenzioni."));
        return;
    }
    MostraRighe(&QuerySemafori);
    detentori_.clear();
    cercati_.clear();
    MostraDetentori();
}

// With the call log's index each row is looked up by itself, so a long list reads the
// holders of its first rows at the opening and those of the others as they come into view;
// without it a reading covers the whole log, and happens once, for every row.
void TSemaforiForm::MostraDetentori() {
    conIndice_ = false;
    try {
        fb::TTransazione lettura(&TabXForm->IBDatabaseUser);
        lettura.Params = {QStringLiteral("isc_tpb_read"), QStringLiteral("isc_tpb_read_committed")};
        conIndice_ = EsisteIndice(TabXForm->IBDatabaseUser, lettura, QStringLiteral("KESTOLOGFUNZ"),
                                  {QStringLiteral("IDFINESTRA")});
        lettura.Commit();
    } catch (const fb::EErroreDB&) {
        // The reading below meets the same failure and leaves the columns empty.
    }
    const int righe = Righe().rowCount();
    CercaDetentori(0, conIndice_ ? std::min(righe, DetentoriAllApertura) : righe);
    MostraColonneAggiunte({QStringLiteral("Occupato da"), QStringLiteral("Funzione")}, detentori_);
}

void TSemaforiForm::DetentoriInVista() {
    if (!conIndice_ || cercati_.size() >= Righe().rowCount())
        return;
    // A page's worth either side of what shows, so a short scroll finds them read.
    const int alto = GridSemafori->rowAt(0);
    int basso = GridSemafori->rowAt(GridSemafori->viewport()->height() - 1);
    if (basso < 0)
        basso = Righe().rowCount() - 1;
    const int margine = 200;
    const qsizetype prima = cercati_.size();
    CercaDetentori(std::max(0, alto - margine), std::min(Righe().rowCount(), basso + margine + 1));
    if (cercati_.size() != prima)
        AggiornaColonneAggiunte(detentori_);
}

// Who holds the semaphores of rows da to a (excluded) not read yet, in words: the call log row
// with the same window identifier names the function, its session the user and whether that
// session was closed (a window left by a crashed program). Read apart from the windows'
// transactions; a call log without window columns, or any other failure here, leaves the two
// columns of those rows empty, and they are not asked again.
void TSemaforiForm::CercaDetentori(int da, int a) {
    QSet<qint64> identificativi;
    for (int riga = da; riga < a; ++riga) {
        const QString chiave = Righe().Chiave(riga);
        if (cercati_.contains(chiave))
            continue;
        cercati_.insert(chiave);
        bool numero = false;
        const qint64 id = chiave.toLongLong(&numero);
        if (numero)
            identificativi.insert(id);
    }
    QHash<QString, QStringList> detentori;
    try {
        fb::TTransazione lettura(&TabXForm->IBDatabaseUser);
        lettura.Params = {QStringLiteral("isc_tpb_read"), QStringLiteral("isc_tpb_read_committed"),
                          QStringLiteral("isc_tpb_rec_version"), QStringLiteral("isc_tpb_nowait")};
        fb::TQuery query(&TabXForm->IBDatabaseUser, &lettura);
        const auto apri = [&query](const QStringList& righe) {
            query.Close();
            query.SQL.Clear();
            for (const QString& riga : righe)
                query.SQL.Add(riga);
            query.Open();
        };
        // The log rows first, the sessions of those rows after: the sessions' table is read by
        // its key, for the rows that hold a semaphore, and never joined to the whole log.
        struct Riga {
            QString Finestra, Sessione, Funzione;
        };
        std::vector<Riga> righe;
        const auto leggiRighe = [&](const QStringList& istruzione) {
            apri(istruzione);
            for (; !query.Eof(); query.Next()) {
                if (identificativi.contains(query.Fields(0).AsInt64()))
                    righe.push_back({query.Fields(0).AsString(), query.Fields(1).AsString(),
                                     query.Fields(2).AsString()});
            }
            query.Close();
        };
        if (!identificativi.isEmpty()) {
            QList<qint64> ordinati = identificativi.values();
            std::sort(ordinati.begin(), ordinati.end());
            if (conIndice_) {
                QStringList testi;
                for (const qint64 id : ordinati)
                    testi << QString::number(id);
                for (const QStringList& istruzione : IstruzioniPerChiavi(
                         testi,
                         QStringLiteral(
                             "IDFINESTRA TYPE OF COLUMN KESTOLOGFUNZ.IDFINESTRA, "
                             "CODICESESSIONE TYPE OF COLUMN KESTOLOGFUNZ.CODICESESSIONE, "
                             "FUNZIONECHIAMATA TYPE OF COLUMN KESTOLOGFUNZ.FUNZIONECHIAMATA"),
                         {QStringLiteral(
                              "FOR SELECT F.IDFINESTRA, F.CODICESESSIONE, F.FUNZIONECHIAMATA"),
                          QStringLiteral("FROM KESTOLOGFUNZ F"),
                          QStringLiteral("WHERE F.IDFINESTRA=:CHIAVE"),
                          QStringLiteral(
                              "INTO :IDFINESTRA, :CODICESESSIONE, :FUNZIONECHIAMATA DO SUSPEND;")}))
                    leggiRighe(istruzione);
            } else {
                // Without the index each lookup would read the whole log again: one reading of
                // the log, bounded by the range, and the rows picked here.
                leggiRighe(
                    {QStringLiteral("SELECT F.IDFINESTRA, F.CODICESESSIONE, F.FUNZIONECHIAMATA"),
                     QStringLiteral("FROM KESTOLOGFUNZ F"),
                     QStringLiteral("WHERE F.IDFINESTRA BETWEEN ") +
                         QString::number(ordinati.first()) + QStringLiteral(" AND ") +
                         QString::number(ordinati.last())});
            }
        }
        QStringList sessioni;
        QSet<QString> viste;
        for (const Riga& riga : righe) {
            if (!viste.contains(riga.Sessione)) {
                viste.insert(riga.Sessione);
                sessioni << riga.Sessione;
            }
        }
        QHash<QString, QString> utenti;
        for (const QStringList& istruzione : IstruzioniPerChiavi(
                 sessioni,
                 QStringLiteral("CODICESESSIONE TYPE OF COLUMN KESTOLOG.CODICESESSIONE, "
                                "NOMEUTENTE TYPE OF COLUMN UTENTI.NOMEUTENTE, "
                                "DATACHIUSURA TYPE OF COLUMN KESTOLOG.DATACHIUSURA"),
                 {QStringLiteral("FOR SELECT K.CODICESESSIONE, U.NOMEUTENTE, K.DATACHIUSURA"),
                  QStringLiteral("FROM KESTOLOG K"),
                  QStringLiteral("LEFT JOIN UTENTI U ON U.CODICE = K.CODICEUTENTE"),
                  QStringLiteral("WHERE K.CODICESESSIONE=:CHIAVE"),
                  QStringLiteral(
                      "INTO :CODICESESSIONE, :NOMEUTENTE, :DATACHIUSURA DO SUSPEND;")})) {
            apri(istruzione);
            for (; !query.Eof(); query.Next()) {
                QString utente = query.FieldByName(QStringLiteral("NOMEUTENTE")).AsString();
                if (!query.FieldByName(QStringLiteral("DATACHIUSURA")).IsNull())
                    utente += QStringLiteral(" (sessione chiusa)");
                utenti.insert(query.FieldByName(QStringLiteral("CODICESESSIONE")).AsString(),
                              utente);
            }
            query.Close();
        }
        lettura.Commit();
        // A row whose session is gone names nobody, as the outer join of the log left it.
        for (const Riga& riga : righe)
            detentori.insert(riga.Finestra, {utenti.value(riga.Sessione), riga.Funzione});
    } catch (const fb::EErroreDB&) {
        detentori.clear();
    }
    detentori_.insert(detentori);
}

void TSemaforiForm::ButtonLiberaSemaforiClick() {
    if (ListaSelezionate.isEmpty()) {
        piattaforma::MostraErrore(QStringLiteral("Selezionare almeno un semaforo da liberare"));
        return;
    }
    if (piattaforma::ChiediConferma(QStringLiteral("Liberare i semafori selezionati?"))) {
        QuerySemafori.Close();
        TLottoIstruzioni lotto(QueryAux, TransazioneSemafori);
        // A few statements for many marks, in the one transaction of the batch.
        for (const QStringList& istruzione : IstruzioniPerChiavi(
                 ListaSelezionate, {},
                 {QStringLiteral("UPDATE SEMAFORIF SET"), QStringLiteral("OCCUPATO=0"),
                  QStringLiteral("WHERE ID=:CHIAVE;")}))
            lotto.Esegui(
                istruzione,
                QStringLiteral(
                    "Errore interno di UPDATE: impossibile liberare il semaforo selezionato. "
                    "Riprovare"));
        lotto.CommitRetaining();
        ApriSemafori();
    }
    RegistraUso();
}

// Every use that reached the question is recorded, whatever the answer.
void TSemaforiForm::RegistraUso() {
    QueryAux.ImpostaSQL({QStringLiteral("INSERT INTO SEMAFORIFANOMALIE(ID,DATAORAANOMALIA,UTENTE,DLL,FORM,"
                                        "DESCRIZIONE) VALUES("),
                         QStringLiteral(" GEN_ID(IDSEMAFORIFANOMALIECOUNTER,1), 'NOW', ") +
                             QString::number(TabXForm->GetNumUser()) + QStringLiteral(",'','','Libera semafori')")});
    QueryAux.ExecSQL();
    TransazioneSemafori.CommitRetaining();
}
