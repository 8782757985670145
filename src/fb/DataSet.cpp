/*
 * Holds the rows of a dataset in memory and gives a cursor over them, with field access, editing
 * and observers. Rows come either from a reader query returned by ApriLettura, fetched a page at a
 * time and kept only as positions in that reader until a row is written, or from LeggiRighe as the
 * rows' own values. TIBTable builds its own select and writing statements for a table; TIBQuery
 * writes through the statements of its UpdateObject; TDataSetMemoria keeps its rows across Close.
 * A re-read keeps the old rows so that observers are told only which rows changed. Per transaction
 * generation, the dataset also records the keys it has changed, so that work lost with a
 * transaction can be reported.
 */
#include "fb/DataSet.h"

#include "fb/Database.h"
#include "fb/Errore.h"
#include "fb/Istruzioni.h"
#include "fb/TestoArchivio.h"
#include "fb/Transazione.h"
#include "piattaforma/Errori.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace fb {

namespace {

// Declared noreturn, so a converter can end on this call without a return statement; the message
// shows the value as text together with the kind that was expected.
[[noreturn]] void ErroreValore(const QVariant& valore, const char* tipo) {
    throw piattaforma::ErroreConversione(QLatin1Char('\'') + valore.toString() + QStringLiteral("' is not a valid ") +
                                         QLatin1String(tipo));
}

bool EIntero(const QVariant& v) {
    const int tipo = v.typeId();
    return tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::UInt ||
           tipo == QMetaType::Short || tipo == QMetaType::UShort || tipo == QMetaType::ULongLong;
}

bool ETesto(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// The result always holds a qint64. A double is accepted only when it is whole: 3.0 gives 3, while
// 3.5 throws. Text is trimmed and must be a plain integer, so " 42 " gives 42 but "4.0" throws.
QVariant InIntero(const QVariant& v) {
    if (EIntero(v))
        return QVariant::fromValue(v.toLongLong());
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // 9.2e18 stays below the qint64 limit of about 9.22e18, so the cast that follows cannot
        // overflow.
        if (std::floor(d) != d || std::fabs(d) > 9.2e18)
            ErroreValore(v, "integer value");
        return QVariant::fromValue(static_cast<qint64>(d));
    }
    if (v.typeId() == QMetaType::Bool)
        return QVariant::fromValue<qint64>(v.toBool() ? 1 : 0);
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        ErroreValore(v, "integer value");
    return QVariant::fromValue(n);
}

double InVirgola(const QVariant& v) {
    if (!ETesto(v) && v.canConvert<double>())
        return v.toDouble();
    bool ok = false;
    // A decimal comma is taken as a point, so "1,5" reads as 1.5; text that also uses a point as a
    // thousands separator, such as "1.234,5", fails.
    const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        ErroreValore(v, "floating point value");
    return d;
}

// The first of the formats the text reads in.
template <typename T> std::optional<T> PrimoFormato(const QString& testo, std::initializer_list<const char*> formati) {
    for (const char* formato : formati) {
        const T valore = T::fromString(testo, QLatin1String(formato));
        if (valore.isValid())
            return valore;
    }
    return std::nullopt;
}

QDate InData(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // The two-digit format comes first; a day or a month written with one digit fails it and is
    // then read by the second format.
    if (const auto data = PrimoFormato<QDate>(v.toString().trimmed(), {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}))
        return *data;
    ErroreValore(v, "date");
}

QTime InOra(const QVariant& v) {
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (const auto ora =
            PrimoFormato<QTime>(v.toString().trimmed(), {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"}))
        return *ora;
    ErroreValore(v, "time");
}

QDateTime InDataOra(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (const auto momento = PrimoFormato<QDateTime>(
            v.toString().trimmed(),
            {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss"}))
        return *momento;
    // Text with no time is read as a date at midnight. Text that is not a date either throws,
    // through InData.
    return QDateTime(InData(v), QTime(0, 0));
}

// Integers count as true when they are non-zero; text is accepted only as true or false in any
// case, or as 1 or 0.
bool InLogico(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool || EIntero(v))
        return v.toBool();
    const QString testo = v.toString().trimmed();
    if (testo.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || testo == QStringLiteral("1"))
        return true;
    if (testo.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || testo == QStringLiteral("0"))
        return false;
    ErroreValore(v, "boolean value");
}

// The value in the type the dataset keeps for the kind; NULL for nothing or the empty text.
QVariant Converti(TGenere genere, const QVariant& valore) {
    if (!valore.isValid() || valore.isNull() || (ETesto(valore) && valore.toString().isEmpty()))
        return {};
    switch (genere) {
    case TGenere::Testo:
    case TGenere::Memo:
        return valore.toString();
    case TGenere::Binario:
        return valore.toByteArray();
    case TGenere::Intero:
        return InIntero(valore);
    case TGenere::Decimale: {
        // The number is parsed even when the text is the one kept, so invalid text throws.
        // Decimals are kept as text: "12,50" is stored as "12.50", keeping its trailing zero,
        // while a double is written with 17 significant digits.
        const double numero = InVirgola(valore);
        return ETesto(valore) ? valore.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.'))
                              : QString::number(numero, 'g', 17);
    }
    case TGenere::Virgola:
        return InVirgola(valore);
    case TGenere::Data:
        return InData(valore);
    case TGenere::Ora:
        return InOra(valore);
    case TGenere::DataOra:
        return InDataOra(valore);
    case TGenere::Logico:
        return InLogico(valore);
    }
    return valore;
}

} // namespace

// Doubles are shown with 15 significant digits, so a sum that is stored as 0.30000000000000004
// prints as 0.3. A moment at midnight prints as a date alone.
QString TestoValore(const QVariant& valore) {
    if (!valore.isValid())
        return {};
    switch (valore.typeId()) {
    case QMetaType::QDate:
        return valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return valore.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime momento = valore.toDateTime();
        if (momento.time() == QTime(0, 0))
            return momento.date().toString(QStringLiteral("dd/MM/yyyy"));
        return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
        return QString::number(valore.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return valore.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return valore.toString();
    }
}

// ---- TCampoDataSet ------------------------------------------------------------------------

const QString& TCampoDataSet::FieldName() const { return dataset_->definizioni_[static_cast<size_t>(indice_)].Nome; }

TGenere TCampoDataSet::Genere() const { return dataset_->definizioni_[static_cast<size_t>(indice_)].Genere; }

// With no current row (an empty dataset or a closed one) every field reads as NULL.
QVariant TCampoDataSet::Value() const {
    if (dataset_->corrente_ < 0)
        return {};
    return dataset_->Valore(dataset_->corrente_, indice_);
}

QString TCampoDataSet::AsString() const { return TestoValore(Value()); }

qint64 TCampoDataSet::AsInt64() const {
    const QVariant valore = Value();
    if (!valore.isValid())
        return 0;
    if (valore.typeId() == QMetaType::Double)
        return std::llround(valore.toDouble());
    if (Genere() == TGenere::Decimale)
        return std::llround(InVirgola(valore));
    return InIntero(valore).toLongLong();
}

// Values outside the 32-bit range throw rather than being cut down.
int TCampoDataSet::AsInteger() const {
    const qint64 valore = AsInt64();
    if (valore < INT32_MIN || valore > INT32_MAX)
        ErroreValore(QString::number(valore), "integer value");
    return static_cast<int>(valore);
}

double TCampoDataSet::AsFloat() const {
    const QVariant valore = Value();
    return valore.isValid() ? InVirgola(valore) : 0.0;
}

QDate TCampoDataSet::AsDate() const {
    const QVariant valore = Value();
    return valore.isValid() ? InData(valore) : QDate();
}

void TCampoDataSet::SetValue(const QVariant& valore) { dataset_->ImpostaCampo(indice_, valore); }

// ---- TDataSet -----------------------------------------------------------------------------

namespace {

// Rows read at the opening: a screenful or more, few enough to be read in a moment over a
// slow link; a save or refresh reads them again.
constexpr int PrimaPagina = 100;
// Rows read at a time after that, as a grid scrolls or a search reads on.
constexpr int Pagina = 500;

// One progress callback, a function-local static, is shared by every dataset; ImpostaAvanzamento
// replaces it for all of them.
TDataSet::TAvanzamento& Avanzamento() {
    static TDataSet::TAvanzamento avanzamento;
    return avanzamento;
}

} // namespace

void TDataSet::ImpostaAvanzamento(TAvanzamento avanzamento) {
    Avanzamento() = std::move(avanzamento);
}

TDataSet::TDataSet(TDatabase* database, TTransazione* transazione)
    : Database(database), Transaction(transazione) {}

TDataSet::~TDataSet() = default;

// The dataset's own transaction comes first. Without a database, only that one counts, and it may
// be null.
TTransazione* TDataSet::TransazioneEffettiva() const {
    if (Database == nullptr)
        return Transaction;
    return Transaction ? Transaction : Database->DefaultTransaction();
}

void TDataSet::RichiediAttivo() const {
    if (stato_ == Inattivo)
        throw EErroreDB(QStringLiteral("Dataset not open"));
}

void TDataSet::RichiediModifica() const {
    if (stato_ != Modifica && stato_ != Inserimento)
        throw EErroreDB(QStringLiteral("Dataset not in edit or insert mode"));
}

// True only while the database is still the one that Lega recorded at Open and its epoch has moved
// on since. A dataset whose Database has been replaced is not caught here.
bool TDataSet::Slegato() const {
    return Database != nullptr && Database == databaseLegato_ && Database->Epoca() != epocaLegata_;
}

void TDataSet::VerificaLegame() const {
    if (Slegato())
        throw EErroreDB(QStringLiteral("L'archivio su cui lavorava questa finestra è stato chiuso (cambio di ditta o "
                                       "di utente): la finestra non può più leggere né scrivere. Chiuderla e "
                                       "riaprirla dal menu."));
}

void TDataSet::Lega() {
    databaseLegato_ = Database;
    epocaLegata_ = Database ? Database->Epoca() : 0;
}

// The current work counts as lost only when it was recorded in the transaction now in effect and
// that transaction says the generation was lost.
bool TDataSet::LavoroPerso() const {
    TTransazione* transazione = lavoro_.Transazione;
    return transazione != nullptr && transazione == TransazioneEffettiva() && !lavoro_.Chiavi.isEmpty() &&
           transazione->PersaAllaGenerazione(lavoro_.Generazione);
}

// Keys are collected per transaction and per generation. When either one changes, the keys of the
// previous work move to perse_ if that work was lost; otherwise they are dropped. The key is taken
// from field 0, and duplicates are kept out.
void TDataSet::RegistraModifica(const QVariant& chiave, bool inserita) {
    TTransazione* transazione = TransazioneEffettiva();
    if (transazione == nullptr)
        return;
    if (lavoro_.Transazione != transazione || lavoro_.Generazione != transazione->Generazione()) {
        if (LavoroPerso())
            for (const QVariant& persa : lavoro_.Chiavi)
                if (!perse_.contains(persa))
                    perse_.append(persa);
        lavoro_ = {transazione, transazione->Generazione(), {}, {}};
    }
    if (!lavoro_.Chiavi.contains(chiave))
        lavoro_.Chiavi.append(chiave);
    if (inserita && !lavoro_.Inserite.contains(chiave))
        lavoro_.Inserite.append(chiave);
}

QList<QVariant> TDataSet::ModifichePerse() const {
    QList<QVariant> chiavi = perse_;
    if (LavoroPerso())
        for (const QVariant& chiave : lavoro_.Chiavi)
            if (!chiavi.contains(chiave))
                chiavi.append(chiave);
    return chiavi;
}

void TDataSet::DimenticaModifiche() {
    perse_.clear();
    lavoro_ = {};
}

// Tells whether the current row is new and has nothing but field 0 filled in. A row counts as new
// while it is being inserted, or after being posted if it was inserted in the still-open
// generation of the effective transaction. Field 0, the key, is not looked at.
bool TDataSet::RigaNuovaVuota() const {
    if (corrente_ < 0 || definizioni_.empty())
        return false;
    if (stato_ != Inserimento) {
        const TTransazione* transazione = TransazioneEffettiva();
        const bool pendente = transazione != nullptr && lavoro_.Transazione == transazione &&
                              lavoro_.Generazione == transazione->Generazione() && transazione->InTransaction();
        if (stato_ != Consultazione || !pendente || !lavoro_.Inserite.contains(Valore(corrente_, 0)))
            return false;
    }
    for (int campo = 1; campo < FieldCount(); ++campo)
        if (Valore(corrente_, campo).isValid())
            return false;
    return true;
}

// Rows, field definitions and the reader are built in locals and moved in only after reading has
// succeeded, so a failure leaves the dataset inactive.
void TDataSet::Open() {
    if (Active())
        return;
    VerificaLegame();
    std::vector<TDefinizioneCampo> definizioni;
    std::vector<RigaDati> righe;
    std::unique_ptr<TQuery> lettura = ApriLettura();
    if (lettura) {
        lettura->LeggiSuRichiesta();
        // Tops up the rows fetched so far to PrimaPagina in all; the reader's rows are referred to
        // by position, and their values are not copied.
        lettura->LeggiAltre(PrimaPagina - lettura->RecordCount());
        for (int i = 0; i < lettura->FieldCount(); ++i) {
            const TCampo& campo = lettura->Fields(i);
            definizioni.push_back({campo.FieldName(), campo.Genere(), campo.Dimensione(), campo.Byte(), campo.Scala(),
                                   campo.Precisione(), campo.Tabella(), campo.Colonna()});
        }
        righe.resize(static_cast<size_t>(lettura->RecordCount()));
        for (size_t i = 0; i < righe.size(); ++i)
            righe[i].Letta = static_cast<int>(i);
    } else {
        std::vector<Riga> proprie;
        LeggiRighe(definizioni, proprie);
        for (Riga& riga : proprie)
            righe.push_back({-1, std::move(riga)});
    }
    definizioni_ = std::move(definizioni);
    righe_ = std::move(righe);
    lette_ = std::move(lettura);
    // lettePrese_ counts how many of the reader's rows have already been placed in righe_;
    // LeggiAltreRighe goes on from there.
    lettePrese_ = lette_ ? lette_->RecordCount() : 0;
    coda_ = 0;
    chiaviTenute_.clear();
    filtraTenute_ = false;
    // Each field handle points back to this dataset by index and reads the current row whenever it
    // is asked.
    campi_.assign(definizioni_.size(), TCampoDataSet());
    for (size_t i = 0; i < campi_.size(); ++i) {
        campi_[i].dataset_ = this;
        campi_[i].indice_ = static_cast<int>(i);
    }
    Lega();
    stato_ = Consultazione;
    modificato_ = false;
    corrente_ = righe_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = righe_.empty();
    Avvisa([](TOsservatoreDataSet& o) { o.DataSetRiletto(); });
}

// A pending edit is cancelled here, not posted.
void TDataSet::Close() {
    if (!Active())
        return;
    if (stato_ == Modifica || stato_ == Inserimento)
        Cancel();
    Chiusura();
    Svuota();
    Avvisa([](TOsservatoreDataSet& o) { o.DataSetRiletto(); });
}

// Closes the dataset but keeps the rows and the reader in precedenti_. While they are kept, Avvisa
// stays silent, so the next Open tells nothing and FineRilettura later tells only what changed.
// precedenti_ is set last, so the Cancel above is still announced.
void TDataSet::ChiudiPerRileggere() {
    // Past this many rows the comparison would cost more than the repaint it saves.
    constexpr int RigheConfrontabili = 10000;
    if (!Active() || precedenti_ || RecordCount() > RigheConfrontabili) {
        Close();
        return;
    }
    if (stato_ == Modifica || stato_ == Inserimento)
        Cancel(); // told now: the row shows its stored values again
    Chiusura();
    auto precedenti = std::make_unique<Precedenti>();
    precedenti->Lette = std::move(lette_);
    precedenti->Righe = std::move(righe_);
    precedenti->Campi = FieldCount();
    Svuota();
    precedenti_ = std::move(precedenti);
}

// Rows are compared by position over the count the two reads have in common. When both rows are
// still reader rows, StessaRiga compares them without copying. Consecutive changes are merged:
// changed rows 3, 4, 5 and 9 give (3,5) and (9,9). Rows beyond the shorter read are not listed.
std::vector<std::pair<int, int>> TDataSet::RigheCambiate(const Precedenti& precedenti) const {
    std::vector<std::pair<int, int>> cambiate;
    const int comuni = std::min(RecordCount(), static_cast<int>(precedenti.Righe.size()));
    for (int riga = 0; riga < comuni; ++riga) {
        const RigaDati& prima = precedenti.Righe[static_cast<size_t>(riga)];
        const RigaDati& dopo = righe_[static_cast<size_t>(riga)];
        bool diversa = false;
        if (prima.Valori.empty() && dopo.Valori.empty() && precedenti.Lette && lette_) {
            diversa = !lette_->StessaRiga(dopo.Letta, *precedenti.Lette, prima.Letta);
        } else {
            for (int campo = 0; campo < FieldCount() && !diversa; ++campo)
                diversa = ValoreDi(prima, precedenti.Lette.get(), campo) != Valore(riga, campo);
        }
        if (!diversa)
            continue;
        if (!cambiate.empty() && cambiate.back().second == riga - 1)
            cambiate.back().second = riga;
        else
            cambiate.emplace_back(riga, riga);
    }
    return cambiate;
}

void TDataSet::FineRilettura() noexcept {
    if (!precedenti_)
        return;
    // Moved out before any notice is sent, so that Avvisa speaks again and a later Close makes a
    // fresh start.
    const std::unique_ptr<Precedenti> precedenti = std::move(precedenti_);
    try {
        if (Active() && precedenti->Campi == FieldCount()) {
            const std::vector<std::pair<int, int>> cambiate = RigheCambiate(*precedenti);
            Avvisa([&cambiate](TOsservatoreDataSet& o) { o.RigheRilette(cambiate); });
            return;
        }
    } catch (...) {
        // Compared in part: the observers read everything again below.
    }
    try {
        Avvisa([](TOsservatoreDataSet& o) { o.DataSetRiletto(); });
    } catch (...) {
        // Out of memory while telling: nothing better to do here.
    }
}

void TDataSet::Svuota() {
    righe_.clear();
    lette_.reset();
    lettePrese_ = 0;
    coda_ = 0;
    chiaviTenute_.clear();
    filtraTenute_ = false;
    stato_ = Inattivo;
    corrente_ = -1;
    bof_ = eof_ = true;
}

// Moving away from a row posts its pending edit. If the post throws, the cursor stays where it
// was.
void TDataSet::VerificaConsultazione() {
    if (stato_ == Modifica || stato_ == Inserimento)
        Post();
}

void TDataSet::Posiziona(int riga) {
    corrente_ = riga;
    Avvisa([riga](TOsservatoreDataSet& o) { o.PosizioneCambiata(riga); });
}

void TDataSet::First() {
    RichiediAttivo();
    VerificaConsultazione();
    Posiziona(righe_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = righe_.empty();
}

bool TDataSet::AltreRighe() const {
    return lette_ && lette_->AltreRighe() && !Slegato();
}

namespace {

QString TestoChiave(const QVariant& chiave) {
    return chiave.isValid() ? TestoValore(chiave) : QString();
}

} // namespace

// Rows appended here are counted in coda_ and stay at the end; rows newly read are inserted before
// them. While nothing has been cut, a row is checked against those appended rows only. Once the
// reader reports itself cut, the keys of every row held are gathered, and every later row is
// checked against that set and then added to it. Returns how many rows were added, which may be
// fewer than asked for.
int TDataSet::LeggiAltreRighe(int quante) {
    if (!Active() || !AltreRighe())
        return 0;
    // Run again from its first row, the select gives the rows held once more (and rows
    // added here and posted): each is shown once, by its key. Rows that came since before
    // the point reached go at the end of those read; a re-read puts them in their place.
    if (lette_->Tagliata()) {
        chiaviTenute_.clear();
        for (int riga = 0; riga < RecordCount(); ++riga)
            chiaviTenute_.insert(TestoChiave(Valore(riga, 0)));
        filtraTenute_ = true;
    }
    const auto giaQui = [this](int letta) {
        const QVariant chiave = lette_->ValoreIn(letta, 0);
        if (!chiave.isValid())
            return false;
        if (filtraTenute_)
            return chiaviTenute_.contains(TestoChiave(chiave));
        for (int riga = RecordCount() - coda_; riga < RecordCount(); ++riga)
            if (Valore(riga, 0) == chiave)
                return true;
        return false;
    };
    std::vector<RigaDati> nuove;
    // Rows skipped as already held leave fewer than asked for, so reading goes on until enough are
    // found or the reader runs dry.
    while (static_cast<int>(nuove.size()) < quante && lette_->AltreRighe()) {
        lette_->LeggiAltre(quante - static_cast<int>(nuove.size()));
        for (; lettePrese_ < lette_->RecordCount(); ++lettePrese_) {
            if ((coda_ > 0 || filtraTenute_) && giaQui(lettePrese_))
                continue;
            if (filtraTenute_)
                chiaviTenute_.insert(TestoChiave(lette_->ValoreIn(lettePrese_, 0)));
            nuove.push_back({lettePrese_, {}});
        }
    }
    if (nuove.empty())
        return 0;
    const int prima = RecordCount() - coda_;
    const int conta = static_cast<int>(nuove.size());
    righe_.insert(righe_.begin() + prima, std::make_move_iterator(nuove.begin()),
                  std::make_move_iterator(nuove.end()));
    Avvisa([prima, conta](TOsservatoreDataSet& o) { o.RigheAggiunte(prima, conta); });
    // For example, with 100 rows read, 2 appended and 50 newly read, the appended rows move to 150
    // and 151. A current row at 101 goes to 151, so the cursor stays on the same row.
    if (corrente_ >= prima)
        Posiziona(corrente_ + conta);
    return conta;
}

// The callback is copied at the start, so replacing it while pages are being read does not affect
// this loop. After each page it gets the row count, and false stops the reading. It gets -1 once
// pages were read, on success and on error alike. The result is false only when the callback
// stopped the reading.
bool TDataSet::LeggiPagine(const std::function<bool()>& ancora) {
    const TAvanzamento avanzamento = Avanzamento();
    bool pagine = false;
    bool fermata = false;
    try {
        while (!fermata && AltreRighe() && ancora()) {
            LeggiAltreRighe(Pagina);
            pagine = true;
            fermata = avanzamento && !avanzamento(RecordCount());
        }
    } catch (...) {
        if (avanzamento && pagine)
            avanzamento(-1);
        throw;
    }
    if (avanzamento && pagine)
        avanzamento(-1);
    return !fermata;
}

void TDataSet::LeggiFinoA(int riga) {
    // Pages are read while the row is not among the rows read, appended rows not counted; for
    // example, asking for row 150 with 100 read brings in one page of 500.
    LeggiPagine([&] { return riga >= RecordCount() - coda_; });
}

void TDataSet::FetchAll() {
    RichiediAttivo();
    LeggiPagine([] { return true; });
}

int TDataSet::Cerca(int campo, const QVariant& valore, int da) const {
    for (int riga = da; riga < RecordCount(); ++riga)
        if (Valore(riga, campo) == valore)
            return riga;
    return -1;
}

// All the rows held are searched first, then only the rows each page brings in. Reading stops as
// soon as a match is found.
int TDataSet::CercaLeggendo(int campo, const QVariant& valore) {
    int trovata = Cerca(campo, valore, 0);
    // Rows read come before those added here, which were looked at already.
    int esaminate = RecordCount() - coda_;
    const auto guardaLeNuove = [&] {
        for (int riga = esaminate; trovata < 0 && riga < RecordCount() - coda_; ++riga)
            if (Valore(riga, campo) == valore)
                trovata = riga;
        esaminate = RecordCount() - coda_;
    };
    LeggiPagine([&] {
        guardaLeNuove();
        return trovata < 0;
    });
    // LeggiPagine stops when no rows are left without asking again, so the last page read is
    // searched here.
    guardaLeNuove();
    return trovata;
}

void TDataSet::Last() {
    RichiediAttivo();
    VerificaConsultazione();
    // The progress callback can stop the reading early; the cursor then goes to the last row read
    // so far, not to the end of the table.
    LeggiPagine([] { return true; });
    Posiziona(static_cast<int>(righe_.size()) - 1);
    eof_ = true;
    bof_ = righe_.empty();
}

void TDataSet::Next() {
    RichiediAttivo();
    VerificaConsultazione();
    // Reads on before moving, so eof_ is set only at the true end of the data, not at the end of
    // the rows read so far.
    LeggiFinoA(corrente_ + 1);
    bof_ = false;
    if (corrente_ + 1 < RecordCount())
        Posiziona(corrente_ + 1);
    else
        eof_ = true;
}

void TDataSet::Prior() {
    RichiediAttivo();
    VerificaConsultazione();
    eof_ = false;
    if (corrente_ > 0)
        Posiziona(corrente_ - 1);
    else
        bof_ = true;
}

void TDataSet::MoveTo(int riga) {
    RichiediAttivo();
    if (riga < 0 || riga >= RecordCount())
        throw EErroreDB(QStringLiteral("Row %1 is out of range").arg(riga));
    // Staying on the same row does not post a pending edit.
    if (riga == corrente_)
        return;
    VerificaConsultazione();
    Posiziona(riga);
    bof_ = eof_ = false;
}

TCampoDataSet& TDataSet::Fields(int indice) {
    if (indice < 0 || indice >= FieldCount())
        throw EErroreDB(QStringLiteral("Field index %1 out of range").arg(indice));
    return campi_[static_cast<size_t>(indice)];
}

// Field names are matched without regard to case; the first match wins.
int TDataSet::IndiceCampo(const QString& nome) const {
    for (size_t i = 0; i < definizioni_.size(); ++i)
        if (definizioni_[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TCampoDataSet* TDataSet::FindField(const QString& nome) {
    const int indice = IndiceCampo(nome);
    return indice < 0 ? nullptr : &campi_[static_cast<size_t>(indice)];
}

TCampoDataSet& TDataSet::FieldByName(const QString& nome) {
    if (TCampoDataSet* campo = FindField(nome))
        return *campo;
    throw EErroreDB(QStringLiteral("Field '") + nome + QStringLiteral("' not found"));
}

// A row with no values of its own reads them from the reader at position Letta; a row with no
// reader, or with Letta -1, reads as NULL.
QVariant TDataSet::ValoreDi(const RigaDati& dati, const TQuery* lette, int campo) {
    if (dati.Valori.empty())
        return lette && dati.Letta >= 0 ? lette->ValoreIn(dati.Letta, campo) : QVariant();
    return dati.Valori[static_cast<size_t>(campo)];
}

QVariant TDataSet::Valore(int riga, int campo) const {
    if (riga < 0 || riga >= RecordCount() || campo < 0 || campo >= FieldCount())
        return {};
    return ValoreDi(righe_[static_cast<size_t>(riga)], lette_.get(), campo);
}

// The first write to a reader row copies all of its values into the row; after that, the row is
// served from its own copy. at() throws std::out_of_range when the row is out of range.
TDataSet::Riga& TDataSet::Valori(int riga) {
    RigaDati& dati = righe_.at(static_cast<size_t>(riga));
    if (dati.Valori.empty()) {
        dati.Valori.resize(definizioni_.size());
        for (int campo = 0; campo < FieldCount(); ++campo)
            dati.Valori[static_cast<size_t>(campo)] = lette_ ? lette_->ValoreIn(dati.Letta, campo) : QVariant();
    }
    return dati.Valori;
}

// Includes only the rows held so far; rows the reader has not yet fetched are left out.
std::vector<TDataSet::Riga> TDataSet::RigheAttuali() const {
    std::vector<Riga> righe;
    for (int riga = 0; riga < RecordCount(); ++riga) {
        Riga valori;
        for (int campo = 0; campo < FieldCount(); ++campo)
            valori.push_back(Valore(riga, campo));
        righe.push_back(std::move(valori));
    }
    return righe;
}

// The conversion runs before anything is stored, so a value that fails it leaves the row and
// modificato_ as they were.
void TDataSet::ImpostaCampo(int indice, const QVariant& valore) {
    RichiediModifica();
    QVariant convertito = Converti(definizioni_[static_cast<size_t>(indice)].Genere, valore);
    Valori(corrente_)[static_cast<size_t>(indice)] = std::move(convertito);
    modificato_ = true;
    const int riga = corrente_;
    Avvisa([riga](TOsservatoreDataSet& o) { o.RigaCambiata(riga); });
}

void TDataSet::Edit() {
    RichiediAttivo();
    if (stato_ == Modifica || stato_ == Inserimento)
        return;
    if (corrente_ < 0)
        throw EErroreDB(QStringLiteral("Cannot edit an empty dataset"));
    VerificaLegame();
    VerificaModificabile();
    if (BeforeEdit)
        BeforeEdit(*this);
    // The original values are taken after BeforeEdit, so changes the handler makes become part of
    // what Cancel restores.
    originale_ = Valori(corrente_);
    stato_ = Modifica;
    modificato_ = false;
    // Where the row's lock (if the handler took one) lives: the edit is written only there.
    const TTransazione* transazione = TransazioneEffettiva();
    // 0 means the edit began with no active transaction, and Post then skips the check for a lost
    // lock.
    generazioneModifica_ = transazione && transazione->InTransaction() ? transazione->Generazione() : 0;
    RegistraModifica(Valore(corrente_, 0));
}

void TDataSet::Append() {
    RichiediAttivo();
    VerificaLegame();
    VerificaConsultazione();
    VerificaModificabile();
    // The new row starts with every field NULL and counts in coda_, so rows read later are
    // inserted before it.
    righe_.push_back({-1, Riga(definizioni_.size())});
    ++coda_;
    originale_ = righe_.back().Valori;
    const int riga = RecordCount() - 1;
    stato_ = Inserimento;
    modificato_ = false;
    Avvisa([riga](TOsservatoreDataSet& o) { o.RigaAggiunta(riga); });
    Posiziona(riga);
    bof_ = eof_ = false;
}

void TDataSet::Post() {
    RichiediModifica();
    VerificaLegame();
    const TTransazione* transazione = TransazioneEffettiva();
    if (stato_ == Modifica && generazioneModifica_ != 0 && transazione &&
        transazione->PersaAllaGenerazione(generazioneModifica_)) {
        // Its lock went with the lost work: written now, it could overwrite another user's save.
        Cancel();
        throw EErroreDB(QStringLiteral("Il collegamento con l'archivio si è interrotto durante la modifica: il "
                                       "blocco del record è andato perso e la modifica non è stata scritta."));
    }
    // Every column before any statement runs, so that the message names the column (the
    // writing statements number their parameters) and a refused row leaves nothing behind.
    if (Database != nullptr) {
        const Riga& nuova = Valori(corrente_);
        for (size_t i = 0; i < nuova.size(); ++i) {
            if (nuova[i].typeId() != QMetaType::QString)
                continue;
            const QString errore = TestoNonMemorizzabile(nuova[i].toString(), definizioni_[i].Nome);
            if (!errore.isEmpty())
                throw EErroreDB(errore);
        }
    }
    // The state changes only after ScriviRiga succeeds, so a write that is refused leaves the row
    // in edit, ready to be corrected or cancelled.
    const bool inserita = stato_ == Inserimento;
    ScriviRiga(stato_, originale_, Valori(corrente_));
    RegistraModifica(Valore(corrente_, 0), inserita);
    stato_ = Consultazione;
    modificato_ = false;
    originale_.clear();
}

// With nothing pending this returns at once and sends no notice. Removing an inserted row can
// leave the cursor at -1 when no rows remain.
void TDataSet::Cancel() {
    if (stato_ == Modifica) {
        Valori(corrente_) = originale_;
        const int riga = corrente_;
        Avvisa([riga](TOsservatoreDataSet& o) { o.RigaCambiata(riga); });
    } else if (stato_ == Inserimento) {
        const int riga = corrente_;
        righe_.erase(righe_.begin() + riga);
        --coda_;
        Avvisa([riga](TOsservatoreDataSet& o) { o.RigaTolta(riga); });
        Posiziona(std::min(riga, RecordCount() - 1));
        eof_ = righe_.empty();
    } else {
        return;
    }
    stato_ = Consultazione;
    modificato_ = false;
    originale_.clear();
}

void TDataSet::Delete() {
    RichiediAttivo();
    if (stato_ == Inserimento) {
        Cancel();
        return;
    }
    if (stato_ == Modifica)
        Cancel();
    if (corrente_ < 0)
        throw EErroreDB(QStringLiteral("Cannot delete from an empty dataset"));
    VerificaLegame();
    VerificaModificabile();
    CancellaRiga(Valori(corrente_));
    RegistraModifica(Valore(corrente_, 0));
    const int riga = corrente_;
    // The row is removed from coda_ when it is one of the rows appended at the end.
    if (riga >= RecordCount() - coda_)
        --coda_;
    righe_.erase(righe_.begin() + riga);
    Avvisa([riga](TOsservatoreDataSet& o) { o.RigaTolta(riga); });
    Posiziona(std::min(riga, RecordCount() - 1));
    eof_ = righe_.empty();
}

bool TDataSet::Locate(const QString& campo, const QVariant& valore) {
    RichiediAttivo();
    const int indice = IndiceCampo(campo);
    if (indice < 0)
        throw EErroreDB(QStringLiteral("Field '") + campo + QStringLiteral("' not found"));
    // The value sought is converted to the field's kind, so the text "42" finds the integer 42 of
    // an integer field.
    const QVariant cercato = Converti(definizioni_[static_cast<size_t>(indice)].Genere, valore);
    VerificaConsultazione();
    const int riga = CercaLeggendo(indice, cercato);
    if (riga < 0)
        return false;
    MoveTo(riga);
    return true;
}

TBookmark TDataSet::GetBookmark() const {
    if (corrente_ < 0 || definizioni_.empty())
        return {};
    return {Valore(corrente_, 0), corrente_};
}

// Field 0 serves as the key. If that key is no longer held or readable, this throws rather than
// staying put.
void TDataSet::GotoBookmark(const TBookmark& segnalibro) {
    RichiediAttivo();
    if (!segnalibro.Valido() || definizioni_.empty())
        throw EErroreDB(QStringLiteral("Bookmark not valid"));
    // The same row number is tried first: it is the row unless rows came or went before it.
    const int stessa = segnalibro.Riga;
    LeggiFinoA(stessa);
    if (stessa < RecordCount() && Valore(stessa, 0) == segnalibro.Chiave) {
        MoveTo(stessa);
        return;
    }
    const int riga = CercaLeggendo(0, segnalibro.Chiave);
    if (riga < 0)
        throw EErroreDB(QStringLiteral("Record not found"));
    MoveTo(riga);
}

// Observers are not owned; each is registered once however many times it is added, and must be
// removed before it goes.
void TDataSet::AggiungiOsservatore(TOsservatoreDataSet* osservatore) {
    if (std::find(osservatori_.begin(), osservatori_.end(), osservatore) == osservatori_.end())
        osservatori_.push_back(osservatore);
}

void TDataSet::TogliOsservatore(TOsservatoreDataSet* osservatore) {
    osservatori_.erase(std::remove(osservatori_.begin(), osservatori_.end(), osservatore), osservatori_.end());
}

void TDataSet::Avvisa(const std::function<void(TOsservatoreDataSet&)>& avviso) {
    if (precedenti_)
        return; // a re-read in place tells what changed once it is over
    // A copy: an observer may go while being told.
    const auto osservatori = osservatori_;
    for (TOsservatoreDataSet* osservatore : osservatori)
        avviso(*osservatore);
}

// Dates, times and decimals are passed to the parameter as text in ISO form, with a point as the
// decimal separator; NULL clears the parameter.
void TDataSet::AssegnaValore(TParametro& parametro, const QVariant& valore) {
    if (!valore.isValid()) {
        parametro.Clear();
        return;
    }
    switch (valore.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        parametro.AsInteger(valore.toLongLong());
        break;
    case QMetaType::Bool:
        parametro.AsString(valore.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case QMetaType::Double:
        parametro.AsString(QString::number(valore.toDouble(), 'g', 17));
        break;
    case QMetaType::QDate:
        parametro.AsString(valore.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case QMetaType::QTime:
        parametro.AsString(valore.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        break;
    case QMetaType::QDateTime:
        parametro.AsString(valore.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        break;
    default:
        parametro.AsString(valore.toString());
    }
}

// A parameter named after a column takes the new value; OLD_ followed by a column name takes the
// old value, so OLD_CODICE gets CODICE as it was read. A column whose name itself starts with OLD_
// wins over the prefix.
void TDataSet::AssegnaParametro(TParametro& parametro, const Riga& vecchia, const Riga& nuova) const {
    const QString nome = parametro.Name();
    int indice = IndiceCampo(nome);
    if (indice >= 0) {
        AssegnaValore(parametro, nuova[static_cast<size_t>(indice)]);
        return;
    }
    if (nome.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive)) {
        indice = IndiceCampo(nome.mid(4));
        if (indice >= 0) {
            AssegnaValore(parametro, vecchia[static_cast<size_t>(indice)]);
            return;
        }
    }
    throw EErroreDB(QStringLiteral("Parameter '") + nome + QStringLiteral("' is not a column of the dataset"));
}

// ---- TIBTable -----------------------------------------------------------------------------

QString TIBTable::Tabella() const {
    // The name is returned as a quoted identifier, and a blank name throws here.
    if (TableName.trimmed().isEmpty())
        throw EErroreDB(QStringLiteral("Table name missing"));
    return Identificatore(TableName);
}

std::vector<TIBTable::TIndice> TIBTable::IndexDefs() {
    // Read once per table: a refresh asks for them every time.
    if (tabellaIndici_ == TableName && Database == databaseIndici_)
        return indici_;
    // The primary key's index comes first, so an IndexName that is not set still finds it first
    // among the indexes.
    TQuery query(Database, Transaction);
    query.SQL.Add(QStringLiteral("SELECT I.RDB$INDEX_NAME, S.RDB$FIELD_NAME"));
    query.SQL.Add(QStringLiteral("FROM RDB$INDICES I"));
    query.SQL.Add(QStringLiteral("JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"));
    query.SQL.Add(QStringLiteral("LEFT JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME"));
    query.SQL.Add(QStringLiteral("WHERE I.RDB$RELATION_NAME = :TABELLA"));
    query.SQL.Add(QStringLiteral("ORDER BY CASE WHEN C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 0 ELSE 1 END,"));
    query.SQL.Add(QStringLiteral("I.RDB$INDEX_ID, I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    QString nome = Tabella();
    // Strips the outer quotes and undoubles the inner ones, so "A""B" becomes A"B, as the
    // catalogue stores it.
    nome = nome.mid(1, nome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    query.ParamByName(QStringLiteral("TABELLA")).AsString(nome);
    query.Open();
    std::vector<TIndice> indici;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString indice = query.Fields(0).AsString().trimmed();
        if (indici.empty() || indici.back().Nome != indice)
            indici.push_back({indice, {}});
        indici.back().Campi.append(query.Fields(1).AsString().trimmed());
    }
    indici_ = indici;
    tabellaIndici_ = TableName;
    databaseIndici_ = Database;
    return indici;
}

void TIBTable::EmptyTable() {
    if (Active())
        throw EErroreDB(QStringLiteral("Cannot empty the table of an open dataset"));
    TQuery query(Database, Transaction);
    query.SQL.Add(QStringLiteral("DELETE FROM ") + Tabella());
    query.ExecSQL();
}

std::unique_ptr<TQuery> TIBTable::ApriLettura() {
    auto query = std::make_unique<TQuery>(Database, Transaction);
    query->SQL.Add(QStringLiteral("SELECT * FROM ") + Tabella());
    QStringList ordine;
    if (!IndexName.trimmed().isEmpty()) {
        for (const TIndice& indice : IndexDefs())
            if (indice.Nome.compare(IndexName.trimmed(), Qt::CaseInsensitive) == 0)
                for (const QString& campo : indice.Campi)
                    ordine.append(IdentificatoreEsatto(campo));
        if (ordine.isEmpty())
            throw EErroreDB(QStringLiteral("Index '") + IndexName + QStringLiteral("' not found"));
    }
    // Without an index the rows are ordered by the first column. A named index that is not found
    // throws before the select runs.
    query->SQL.Add(QStringLiteral("ORDER BY ") + (ordine.isEmpty() ? QStringLiteral("1") : ordine.join(QLatin1Char(','))));
    query->Open();
    return query;
}

void TIBTable::PreparaScritture() {
    const QString tabella = Tabella();
    // The statements are built once per quoted table name; the field definitions of that first
    // build are the ones used afterwards.
    if (tabellaScritture_ == tabella && scritture_.InsertSQL.Count() > 0)
        return;
    // Parameters by position: a column's name may hold blanks or quotes.
    QStringList colonne, parametri;
    for (int i = 0; i < FieldCount(); ++i) {
        colonne.append(IdentificatoreEsatto(FieldDefs()[static_cast<size_t>(i)].Nome));
        parametri.append(QStringLiteral("C%1").arg(i));
    }
    // Field 0 is the key: CHIAVE carries its old value, C0 to Cn the new values, and V1 to Vn the
    // values as read. For the fields CODICE, DESCR, the update ends with WHERE "CODICE"=:CHIAVE
    // AND "DESCR" IS NOT DISTINCT FROM :V1, which treats two NULLs as equal.
    const QString condizione = QStringLiteral("WHERE ") + colonne.value(0) + QStringLiteral("=:CHIAVE");
    ScriviModifica(scritture_.ModifySQL, tabella, colonne, parametri);
    scritture_.ModifySQL.Add(condizione);
    // The row must still hold what was read: a change saved by another user since is
    // refused, not overwritten. Times (finer in the engine than here) and blobs are left out
    // of the comparison.
    for (int i = 1; i < FieldCount(); ++i)
        if (Confrontabile(FieldDefs()[static_cast<size_t>(i)].Genere))
            scritture_.ModifySQL.Add(QStringLiteral("AND ") + colonne.value(i) +
                                     QStringLiteral(" IS NOT DISTINCT FROM :V%1").arg(i));
    ScriviInserimento(scritture_.InsertSQL, tabella, colonne, parametri);
    scritture_.DeleteSQL.Clear();
    scritture_.DeleteSQL.Add(QStringLiteral("DELETE FROM ") + tabella);
    scritture_.DeleteSQL.Add(condizione);
    tabellaScritture_ = tabella;
}

namespace {

// A row written by its key must be there as it was read: none touched means another user
// deleted it or saved a change of it since.
void VerificaToccata(TAggiornamento& scritture, const QString& tabella, bool modifica) {
    if (scritture.RigheToccate() != 0)
        return;
    throw EErroreDB(modifica ? QStringLiteral("Il record di ") + tabella +
                                   QStringLiteral(" è stato modificato o cancellato da un altro utente dopo che la "
                                                  "griglia lo ha letto: la modifica non è stata salvata. Annullare, "
                                                  "aggiornare la griglia e ripetere la modifica.")
                             : QStringLiteral("Il record di ") + tabella +
                                   QStringLiteral(" non c'è più: un altro utente lo ha cancellato."));
}

} // namespace

// Text, whole numbers, decimals, floats, dates and logical values are compared; times, moments,
// memos and binary data are not.
bool TIBTable::Confrontabile(TGenere genere) {
    switch (genere) {
    case TGenere::Testo:
    case TGenere::Intero:
    case TGenere::Decimale:
    case TGenere::Virgola:
    case TGenere::Data:
    case TGenere::Logico:
        return true;
    default:
        return false;
    }
}

void TIBTable::ScriviRiga(Stato stato, const Riga& vecchia, const Riga& nuova) {
    PreparaScritture();
    // The parameter's name decides where its value comes from: CHIAVE takes old field 0, V
    // followed by n takes old field n, and C followed by n takes new field n.
    const auto assegna = [&](TParametro& parametro) {
        const QString nome = parametro.Name();
        if (nome == QStringLiteral("CHIAVE"))
            AssegnaValore(parametro, vecchia.at(0));
        else
            AssegnaValore(parametro, (nome.startsWith(QLatin1Char('V')) ? vecchia : nuova)
                                         .at(static_cast<size_t>(nome.mid(1).toInt())));
    };
    const bool modifica = stato == Modifica;
    scritture_.EseguiCon(modifica ? scritture_.ModifySQL : scritture_.InsertSQL, Database, Transaction, assegna);
    // Only an update is checked for touched rows; an insert is not.
    if (modifica)
        VerificaToccata(scritture_, TableName, true);
}

void TIBTable::CancellaRiga(const Riga& vecchia) {
    PreparaScritture();
    scritture_.EseguiCon(scritture_.DeleteSQL, Database, Transaction,
                         [&](TParametro& parametro) { AssegnaValore(parametro, vecchia.at(0)); });
    VerificaToccata(scritture_, TableName, false);
}

// ---- TIBQuery -----------------------------------------------------------------------------

std::unique_ptr<TQuery> TIBQuery::ApriLettura() {
    auto query = std::make_unique<TQuery>(Database, Transaction);
    AggiungiRighe(query->SQL, SQL.Righe());
    query->Open();
    return query;
}

void TIBQuery::VerificaModificabile() const {
    if (UpdateObject == nullptr)
        throw EErroreDB(QStringLiteral("The dataset is read-only: it has no update object"));
}

void TIBQuery::Esegui(const TRighe& istruzione, const Riga& vecchia, const Riga& nuova) {
    if (istruzione.Count() == 0)
        throw EErroreDB(QStringLiteral("The update object has no statement for this change"));
    UpdateObject->EseguiCon(istruzione, Database, Transaction,
                            [&](TParametro& parametro) { AssegnaParametro(parametro, vecchia, nuova); });
}

void TIBQuery::ScriviRiga(Stato stato, const Riga& vecchia, const Riga& nuova) {
    VerificaModificabile();
    Esegui(stato == Modifica ? UpdateObject->ModifySQL : UpdateObject->InsertSQL, vecchia, nuova);
}

// The stored values are passed as both old and new, so plain names and OLD_ names alike resolve to
// the row being deleted.
void TIBQuery::CancellaRiga(const Riga& vecchia) {
    VerificaModificabile();
    Esegui(UpdateObject->DeleteSQL, vecchia, vecchia);
}

// ---- TDataSetMemoria ----------------------------------------------------------------------

TDataSetMemoria::TDataSetMemoria(std::vector<TDefinizioneCampo> definizioni)
    : colonne_(std::move(definizioni)) {}

// The columns and rows are copied, so edits made while the dataset is open do not touch
// conservate_ until Chiusura.
void TDataSetMemoria::LeggiRighe(std::vector<TDefinizioneCampo>& definizioni, std::vector<Riga>& righe) {
    definizioni = colonne_;
    righe = conservate_;
}

// Nothing is written anywhere: edits live only in the rows held, and Chiusura saves them.
void TDataSetMemoria::ScriviRiga(Stato, const Riga&, const Riga&) {}

void TDataSetMemoria::CancellaRiga(const Riga&) {}

// Takes a snapshot of every row held at close, so the next Open shows the rows as they were left.
void TDataSetMemoria::Chiusura() { conservate_ = RigheAttuali(); }

} // namespace fb
