/*
 * Runs SQL statements on a Firebird connection and serves their result rows to Qt code. TRighe
 * holds the SQL text and bumps a version on each change. TQuery turns named parameters into '?'
 * placeholders, prepares the statement, and keeps the prepared form while database, connection
 * generation and text version stay the same. Open and ExecSQL then execute it, and fetched rows
 * are packed back to back in one byte buffer, with blob contents read alongside each row. TCampo
 * reads one column of the current row through offsets taken from the output metadata and converts
 * the raw bytes to Qt values. Taglia and Riprendi drop a cursor and later reopen it while keeping
 * the rows already held.
 */
#include "fb/Query.h"

#include "fb/Aggiornamento.h"
#include "fb/Client.h"
#include "fb/Database.h"
#include "fb/TestoArchivio.h"
#include "fb/Transazione.h"
#include "piattaforma/Errori.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fb {

using client::Stato;

// ---- TRighe -------------------------------------------------------------------------------

void TRighe::Clear() {
    righe_.clear();
    // Each change bumps the version. TQuery compares it with the versions it prepared and parsed
    // at, so any edit makes the next run parse and prepare again.
    ++versione_;
}

void TRighe::Add(const QString& riga) {
    righe_.append(riga);
    ++versione_;
}

// Each line gets a trailing newline, the last one included: lines "SELECT 1" and "FROM T" give
// "SELECT 1\nFROM T\n".
QString TRighe::Text() const {
    QString testo;
    for (const QString& riga : righe_)
        testo += riga + QLatin1Char('\n');
    return testo;
}

// ---- TCampo -------------------------------------------------------------------------------

namespace {

// Computes 10 to the given power by repeated multiplication; zero or a negative exponent gives 1.
qint64 Potenza10(int esponente) {
    qint64 p = 1;
    while (esponente-- > 0)
        p *= 10;
    return p;
}

// Writes a scaled integer as decimal text and strips trailing zeros. With value -1250 and scale
// -2, the divisor is 100 and the remainder gives "50", trimmed to "5", so the result is "-12.5". A
// positive scale multiplies instead: 12 with scale 2 gives "1200".
QString TestoScalato(qint64 valore, int scala) {
    if (scala >= 0)
        return QString::number(valore * Potenza10(scala));
    const qint64 divisore = Potenza10(-scala);
    QString decimali = QString::number(std::llabs(valore % divisore)).rightJustified(-scala, QLatin1Char('0'));
    while (decimali.endsWith(QLatin1Char('0')))
        decimali.chop(1);
    QString intero = QString::number(valore / divisore);
    // Integer division truncates toward zero, so -5 at scale -2 has integer part 0 and would lose
    // its sign; forcing "-0" gives "-0.05".
    if (valore < 0 && valore / divisore == 0)
        intero = QStringLiteral("-0");
    return decimali.isEmpty() ? intero : intero + QLatin1Char('.') + decimali;
}

QDate Data(ISC_DATE data) {
    unsigned anno, mese, giorno;
    client::Util()->decodeDate(data, &anno, &mese, &giorno);
    return QDate(static_cast<int>(anno), static_cast<int>(mese), static_cast<int>(giorno));
}

// Firebird time fractions are ten-thousandths of a second, so dividing by 10 gives the
// milliseconds QTime takes.
QTime Ora(ISC_TIME ora) {
    unsigned h, m, s, frazioni;
    client::Util()->decodeTime(ora, &h, &m, &s, &frazioni);
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s),
                 static_cast<int>(frazioni / 10));
}

// Copies bytes out of the message buffer with memcpy, so a value at any offset is read without an
// aligned pointer cast.
template <typename T> T Leggi(const unsigned char* p) {
    T valore;
    std::memcpy(&valore, p, sizeof valore);
    return valore;
}

[[noreturn]] void ErroreIntero(const QString& testo) {
    throw piattaforma::ErroreConversione(QLatin1Char('\'') + testo +
                                         QStringLiteral("' is not a valid integer value"));
}

} // namespace

// A field holds no value of its own: every read goes through the query's current row, so moving
// the query's position changes what every field returns.
const unsigned char* TCampo::Dati() const { return query_->RigaCorrente(); }

bool TCampo::IsNull() const {
    const unsigned char* riga = Dati();
    // The null indicator is a short at offsetNull_. With no current row (query closed or empty),
    // the field counts as null and each accessor returns its empty value.
    return riga == nullptr || Leggi<short>(riga + offsetNull_) != 0;
}

QByteArray TCampo::AsBytes() const {
    if (IsNull())
        return {};
    const unsigned char* p = Dati() + offset_;
    switch (tipo_) {
    case SQL_TEXT:
        return QByteArray(reinterpret_cast<const char*>(p), static_cast<int>(lunghezza_));
    case SQL_VARYING:
        // A VARYING value is a two-byte length followed by that many bytes.
        return QByteArray(reinterpret_cast<const char*>(p + 2), Leggi<unsigned short>(p));
    case SQL_BLOB:
        // The row holds only the blob id; contents are in blobRighe_, one entry per blob column in
        // colonneBlob_ order. If the blob columns are 2 and 5, field 5 takes entry 1 of the
        // current row.
        return query_->blobRighe_[query_->posizione_][static_cast<size_t>(
            std::find(query_->colonneBlob_.begin(), query_->colonneBlob_.end(), indice_) -
            query_->colonneBlob_.begin())];
    default:
        // Other types are encoded from their text form.
        return client::Codifica(AsString());
    }
}

QString TCampo::AsString() const {
    if (IsNull())
        return {};
    const unsigned char* p = Dati() + offset_;
    switch (tipo_) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
        const QByteArray byte = AsBytes();
        return client::Decodifica(byte.constData(), byte.size());
    }
    case SQL_SHORT:
        return TestoScalato(Leggi<short>(p), scala_);
    case SQL_LONG:
        return TestoScalato(Leggi<ISC_LONG>(p), scala_);
    case SQL_INT64:
        return TestoScalato(Leggi<ISC_INT64>(p), scala_);
    case SQL_FLOAT:
        // Seven significant digits for single precision and fifteen for double.
        return QString::number(Leggi<float>(p), 'g', 7);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QString::number(Leggi<double>(p), 'g', 15);
    case SQL_TYPE_DATE:
        return AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case SQL_TYPE_TIME:
        return Ora(Leggi<ISC_TIME>(p)).toString(QStringLiteral("hh:mm:ss"));
    case SQL_TIMESTAMP: {
        const QDateTime momento = AsDateTime();
        // A timestamp at exactly midnight is shown as a date alone.
        if (momento.time() == QTime(0, 0))
            return momento.date().toString(QStringLiteral("dd/MM/yyyy"));
        return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case SQL_BOOLEAN:
        return *p ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return {};
    }
}

// Scaled integers are rounded to whole units: 12350 at scale -2 is 123.5 and llround gives 124,
// while a positive scale multiplies, as 7 at scale 1 gives 70. Text is trimmed; empty text gives
// 0, and text that is not an integer throws.
qint64 TCampo::AsInt64() const {
    if (IsNull())
        return 0;
    const unsigned char* p = Dati() + offset_;
    auto scalato = [this](qint64 v) {
        if (scala_ >= 0)
            return v * Potenza10(scala_);
        return static_cast<qint64>(std::llround(static_cast<double>(v) / Potenza10(-scala_)));
    };
    switch (tipo_) {
    case SQL_SHORT:
        return scalato(Leggi<short>(p));
    case SQL_LONG:
        return scalato(Leggi<ISC_LONG>(p));
    case SQL_INT64:
        return scalato(Leggi<ISC_INT64>(p));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return std::llround(AsFloat());
    case SQL_BOOLEAN:
        return *p ? 1 : 0;
    default: {
        const QString testo = AsString().trimmed();
        if (testo.isEmpty())
            return 0;
        bool ok = false;
        const qint64 valore = testo.toLongLong(&ok);
        if (!ok)
            ErroreIntero(testo);
        return valore;
    }
    }
}

// Anything outside the 32-bit range throws with the value written in the message, not narrowed.
int TCampo::AsInteger() const {
    const qint64 valore = AsInt64();
    if (valore < INT32_MIN || valore > INT32_MAX)
        ErroreIntero(QString::number(valore));
    return static_cast<int>(valore);
}

// Scaled integers go through their decimal text so the scale applies: 12345 at scale -2 reads
// "123.45" and gives 123.45. Other types must parse as a number after trimming, or the call
// throws.
double TCampo::AsFloat() const {
    if (IsNull())
        return 0;
    const unsigned char* p = Dati() + offset_;
    switch (tipo_) {
    case SQL_FLOAT:
        return Leggi<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Leggi<double>(p);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return AsString().toDouble();
    default: {
        bool ok = false;
        const double valore = AsString().trimmed().toDouble(&ok);
        if (!ok)
            throw piattaforma::ErroreConversione(QLatin1Char('\'') + AsString() +
                                                 QStringLiteral("' is not a valid floating point value"));
        return valore;
    }
    }
}

// A DATE gets midnight as its time. Every type other than DATE and TIMESTAMP throws, text
// included, and null gives an invalid QDateTime.
QDateTime TCampo::AsDateTime() const {
    if (IsNull())
        return {};
    const unsigned char* p = Dati() + offset_;
    switch (tipo_) {
    case SQL_TIMESTAMP: {
        const auto momento = Leggi<ISC_TIMESTAMP>(p);
        return QDateTime(Data(momento.timestamp_date), Ora(momento.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return QDateTime(Data(Leggi<ISC_DATE>(p)), QTime(0, 0));
    default:
        throw piattaforma::ErroreConversione(QLatin1Char('\'') + AsString() +
                                             QStringLiteral("' is not a valid date and time"));
    }
}

QDate TCampo::AsDate() const {
    if (IsNull())
        return {};
    // Straight from the engine's day number: a date and time in local time costs a time zone
    // look-up per value.
    const unsigned char* p = Dati() + offset_;
    if (tipo_ == SQL_TYPE_DATE)
        return Data(Leggi<ISC_DATE>(p));
    if (tipo_ == SQL_TIMESTAMP)
        return Data(Leggi<ISC_TIMESTAMP>(p).timestamp_date);
    // Other types reach AsDateTime, which throws for them.
    return AsDateTime().date();
}

TGenere TCampo::Genere() const {
    switch (tipo_) {
    case SQL_TEXT:
    case SQL_VARYING:
        return TGenere::Testo;
    case SQL_BLOB:
        // Blob subtype 1 is text, shown as a memo; any other subtype is binary.
        return sottotipo_ == 1 ? TGenere::Memo : TGenere::Binario;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Only a negative scale makes an integer column decimal.
        return scala_ < 0 ? TGenere::Decimale : TGenere::Intero;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TGenere::Virgola;
    case SQL_TYPE_DATE:
        return TGenere::Data;
    case SQL_TYPE_TIME:
        return TGenere::Ora;
    case SQL_TIMESTAMP:
        return TGenere::DataOra;
    case SQL_BOOLEAN:
        return TGenere::Logico;
    default:
        return TGenere::Testo;
    }
}

// Gives the length in characters for text kinds only, unknown types included through Genere's
// default case; other kinds give 0.
int TCampo::Dimensione() const {
    if (Genere() != TGenere::Testo)
        return 0;
    // The description gives bytes: a multi-byte character set takes its widest character for each.
    const unsigned insieme = charset_ & 0xFFu;
    const unsigned perCarattere = insieme == 4 ? 4 : insieme == 3 ? 3 : 1; // UTF8, UNICODE_FSS
    return static_cast<int>(lunghezza_ / perCarattere);
}

// Storage size in bytes, given only for the numeric kinds.
int TCampo::Byte() const {
    switch (Genere()) {
    case TGenere::Intero:
    case TGenere::Decimale:
    case TGenere::Virgola:
        return static_cast<int>(lunghezza_);
    default:
        return 0;
    }
}

// Digits after the decimal point, so scale -2 gives 2.
int TCampo::Scala() const { return Genere() == TGenere::Decimale ? -scala_ : 0; }

int TCampo::Precisione() const {
    if (Genere() != TGenere::Decimale)
        return 0;
    // Precision follows the storage type: 4 digits for short, 9 for long and 18 for 64-bit.
    return tipo_ == SQL_SHORT ? 4 : tipo_ == SQL_LONG ? 9 : 18;
}

// Decimal, memo and text fall to the string case, which keeps the exact digits of a decimal
// instead of a rounded double.
QVariant TCampo::Valore() const {
    if (IsNull())
        return {};
    const unsigned char* p = Dati() + offset_;
    switch (Genere()) {
    case TGenere::Intero:
        return QVariant::fromValue(AsInt64());
    case TGenere::Virgola:
        return AsFloat();
    case TGenere::Binario:
        return AsBytes();
    case TGenere::Data:
        return AsDate();
    case TGenere::Ora:
        return Ora(Leggi<ISC_TIME>(p));
    case TGenere::DataOra:
        return AsDateTime();
    case TGenere::Logico:
        return *p != 0;
    default:
        return AsString();
    }
}

// ---- TQuery -------------------------------------------------------------------------------

namespace {

// Shared by all queries in the process; while null, Registra logs nothing.
RegistroIstruzioni* registroIstruzioni = nullptr;

} // namespace

void ImpostaRegistroIstruzioni(RegistroIstruzioni* registro) { registroIstruzioni = registro; }

// Called before each execution with the statement text, each placeholder replaced by its
// parameter's literal.
void TQuery::Registra(const TTransazione& transazione) const {
    if (registroIstruzioni)
        registroIstruzioni->Istruzione(*Database, transazione, TestoConValori());
}

// Parses parameters first, so the text reflects the current SQL even when nothing has been
// prepared yet.
QString TQuery::TestoEseguito() {
    LeggiParametri();
    return segnaposti_.empty() ? SQL.Text() : TestoConValori();
}

// Replaces each '?' outside quotes with the literal of the parameter it names, in text order. In
// "A = ? AND B = '?'" only the first is replaced. A doubled quote leaves and re-enters the quoted
// state, and a '?' past the placeholder count is kept as is.
QString TQuery::TestoConValori() const {
    if (segnaposti_.empty())
        return testoEseguibile_;
    QString testo;
    size_t prossimo = 0;
    QChar apice;
    for (QChar c : testoEseguibile_) {
        if (!apice.isNull()) {
            if (c == apice)
                apice = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            apice = c;
        } else if (c == QLatin1Char('?') && prossimo < segnaposti_.size()) {
            testo += parametri_[segnaposti_[prossimo++]].Letterale();
            continue;
        }
        testo += c;
    }
    return testo;
}

// Either pointer may be null here; TransazioneEffettiva checks both when a statement runs.
TQuery::TQuery(TDatabase* database, TTransazione* transazione)
    : Database(database), Transaction(transazione) {}

// Detaches the update object first, then closes and drops the statement, which also takes this
// query off its database's list.
TQuery::~TQuery() {
    SetUpdateObject(nullptr);
    Unprepare();
}

// Picks the explicit transaction or the database's default, reattaches a lost connection before
// checking it, binds the transaction to this database if it has none, and starts it when needed.
// Each missing piece throws EErroreDB.
TTransazione* TQuery::TransazioneEffettiva() const {
    if (Database == nullptr)
        throw EErroreDB(QStringLiteral("Database not assigned"));
    TTransazione* transazione = Transaction ? Transaction : Database->DefaultTransaction();
    if (transazione == nullptr)
        throw EErroreDB(QStringLiteral("Transaction not assigned"));
    Database->RiattaccaSePersa();
    if (!Database->Connected())
        throw EErroreDB(QStringLiteral("Il database non è collegato: l'operazione non può essere eseguita."));
    if (transazione->DefaultDatabase == nullptr)
        transazione->DefaultDatabase = Database;
    if (!transazione->InTransaction())
        transazione->StartTransaction();
    return transazione;
}

// Drops the statement and both metadata handles and takes this query off the database's list of
// prepared queries, so the database no longer reaches it. A pending row count is dropped too.
void TQuery::LasciaIstruzione() noexcept {
    contaDaLeggere_ = false;
    metadati_.Azzera();
    metadatiIngresso_.Azzera();
    istruzione_.Azzera();
    if (databasePreparato_) {
        auto& lista = databasePreparato_->query_;
        lista.erase(std::remove(lista.begin(), lista.end(), this), lista.end());
        databasePreparato_ = nullptr;
    }
}

// Afterwards there are no fields, so Fields throws. With no statement handle, the next Prepara
// prepares again.
void TQuery::Unprepare() noexcept {
    Close();
    LasciaIstruzione();
    campi_.clear();
    colonneBlob_.clear();
    tipoIstruzione_ = 0;
    lunghezzaMessaggio_ = 0;
}

namespace {

// Only these can give rows; asking the engine for the others' output costs as much as
// running an insert.
bool DaRighe(unsigned tipo) {
    return tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd ||
           tipo == isc_info_sql_stmt_exec_procedure;
}

} // namespace

// Returns at once while the statement exists for the same database object, connection generation
// and SQL version. A text edit or a reattached connection changes one of these and forces a new
// prepare.
void TQuery::Prepara(TTransazione* transazione) {
    if (istruzione_ && databasePreparato_ == Database &&
        generazionePreparata_ == Database->Generazione() && versionePreparata_ == SQL.Versione())
        return;
    // Closes any open cursor first, and LeggiParametri gives the text with '?' in place of names.
    Unprepare();
    LeggiParametri();
    // Its literals are written as they stand: one the database cannot hold refuses the statement.
    const QByteArray testo = CodificaPerArchivio(testoEseguibile_);
    Stato stato;
    // Everything is read into these first, and the query takes them only when all is read.
    client::Interfaccia<Firebird::IStatement> istruzione(Database->Handle()->prepare(
        &stato, transazione->Handle(), static_cast<unsigned>(testo.size()), testo.constData(),
        static_cast<unsigned>(Database->SQLDialect), Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    const unsigned tipo = istruzione->getType(&stato);

    client::Interfaccia<Firebird::IMessageMetadata> metadati;
    std::vector<TCampo> campi;
    std::vector<int> colonneBlob;
    unsigned lunghezza = 0;
    // Statements that give no rows get no output metadata and no fields, so Open and ExecSQL pass
    // null output buffers for them.
    if (DaRighe(tipo)) {
        metadati = client::Interfaccia<Firebird::IMessageMetadata>(istruzione->getOutputMetadata(&stato));
        lunghezza = metadati->getMessageLength(&stato);
        campi = LeggiCampi(metadati.get());
        for (const TCampo& campo : campi)
            if (campo.tipo_ == SQL_BLOB)
                colonneBlob.push_back(campo.indice_);
    }

    client::Interfaccia<Firebird::IMessageMetadata> ingresso;
    // The engine counts placeholders, not names: ":A + :A" needs two inputs from one parameter.
    if (!segnaposti_.empty()) {
        ingresso = client::Interfaccia<Firebird::IMessageMetadata>(istruzione->getInputMetadata(&stato));
        const unsigned conta = ingresso->getCount(&stato);
        if (conta != segnaposti_.size())
            throw EErroreDB(QStringLiteral("The statement takes ") + QString::number(conta) +
                            QStringLiteral(" parameters and names ") + QString::number(segnaposti_.size()));
    }

    // Put on the connection's list before the members are taken; LasciaIstruzione takes it off
    // again.
    Database->query_.push_back(this);
    // Nothing fails from here on.
    istruzione_ = std::move(istruzione);
    metadati_ = std::move(metadati);
    metadatiIngresso_ = std::move(ingresso);
    campi_ = std::move(campi);
    colonneBlob_ = std::move(colonneBlob);
    lunghezzaMessaggio_ = lunghezza;
    tipoIstruzione_ = tipo;
    databasePreparato_ = Database;
    generazionePreparata_ = Database->Generazione();
    versionePreparata_ = SQL.Versione();
}

// Parses the text once per SQL version. Names are matched without regard to case, values survive
// for names still present, and each placeholder maps to the index of its unique parameter: ":ID,
// :Nome, :id" gives parameters ID and Nome with placeholders 0, 1, 0.
void TQuery::LeggiParametri() {
    // Version 0 is the empty statement, which has nothing to read.
    if (versioneParametri_ == SQL.Versione())
        return;
    TTestoParametri letto = SostituisciParametri(SQL.Text());
    std::vector<TParametro> nuovi;
    segnaposti_.clear();
    for (const QString& nome : letto.Nomi) {
        auto uguale = [&](const TParametro& p) { return p.Name().compare(nome, Qt::CaseInsensitive) == 0; };
        auto trovato = std::find_if(nuovi.begin(), nuovi.end(), uguale);
        if (trovato == nuovi.end()) {
            TParametro nuovo(nome);
            const auto vecchio = std::find_if(parametri_.begin(), parametri_.end(), uguale);
            if (vecchio != parametri_.end())
                nuovo.AssignValue(*vecchio);
            nuovi.push_back(std::move(nuovo));
            trovato = nuovi.end() - 1;
        }
        segnaposti_.push_back(static_cast<size_t>(trovato - nuovi.begin()));
    }
    parametri_ = std::move(nuovi);
    testoEseguibile_ = std::move(letto.Testo);
    versioneParametri_ = SQL.Versione();
}

// Builds the input message with one value per placeholder in text order, so a repeated name is
// sent once per occurrence. Without input metadata nothing is built.
void TQuery::CreaIngresso(TMessaggioIngresso& ingresso) const {
    if (!metadatiIngresso_)
        return;
    std::vector<const TParametro*> valori;
    valori.reserve(segnaposti_.size());
    for (size_t indice : segnaposti_)
        valori.push_back(&parametri_[indice]);
    ingresso.Crea(metadatiIngresso_.get(), valori);
}

// Counts unique names, not placeholders.
int TQuery::ParamCount() {
    LeggiParametri();
    return static_cast<int>(parametri_.size());
}

// Reparses through ParamCount before the range check, so the index refers to the current text.
TParametro& TQuery::Params(int indice) {
    if (indice < 0 || indice >= ParamCount())
        throw EErroreDB(QStringLiteral("Parameter index out of range: ") + QString::number(indice));
    return parametri_[static_cast<size_t>(indice)];
}

TParametro& TQuery::ParamByName(const QString& nome) {
    LeggiParametri();
    for (TParametro& parametro : parametri_)
        if (parametro.Name().compare(nome, Qt::CaseInsensitive) == 0)
            return parametro;
    throw EErroreDB(QStringLiteral("Parameter '") + nome + QStringLiteral("' not found"));
}

// Passing the object already set does nothing; otherwise the old one is detached before the new
// one is attached.
void TQuery::SetUpdateObject(TAggiornamento* aggiornamento) {
    if (aggiornamento_ == aggiornamento)
        return;
    if (aggiornamento_)
        aggiornamento_->Stacca();
    aggiornamento_ = aggiornamento;
    if (aggiornamento)
        aggiornamento->Attacca(this);
}

// Builds one descriptor per output column; a null name, table or column from the metadata becomes
// an empty string.
std::vector<TCampo> TQuery::LeggiCampi(Firebird::IMessageMetadata* metadati) const {
    Stato stato;
    const unsigned conta = metadati->getCount(&stato);
    std::vector<TCampo> campi(conta);
    for (unsigned i = 0; i < conta; ++i) {
        TCampo& campo = campi[i];
        campo.query_ = this;
        campo.indice_ = static_cast<int>(i);
        const char* alias = metadati->getAlias(&stato, i);
        campo.nome_ = client::Decodifica(alias, alias ? static_cast<int>(std::strlen(alias)) : 0);
        const char* tabella = metadati->getRelation(&stato, i);
        campo.tabella_ = client::Decodifica(tabella, tabella ? static_cast<int>(std::strlen(tabella)) : 0);
        const char* colonna = metadati->getField(&stato, i);
        campo.colonna_ = client::Decodifica(colonna, colonna ? static_cast<int>(std::strlen(colonna)) : 0);
        // The low bit of a Firebird type marks a nullable column; clearing it leaves the base type
        // the switches compare.
        campo.tipo_ = metadati->getType(&stato, i) & ~1u;
        campo.sottotipo_ = metadati->getSubType(&stato, i);
        campo.charset_ = metadati->getCharSet(&stato, i);
        campo.scala_ = metadati->getScale(&stato, i);
        campo.offset_ = metadati->getOffset(&stato, i);
        campo.offsetNull_ = metadati->getNullOffset(&stato, i);
        campo.lunghezza_ = metadati->getLength(&stato, i);
    }
    return campi;
}

// The order matters: close the old cursor, obtain a started transaction (preparing needs it),
// prepare, log, then fill the input message.
TTransazione* TQuery::PreparaEsecuzione(TMessaggioIngresso& ingresso) {
    Close();
    TTransazione* transazione = TransazioneEffettiva();
    Prepara(transazione);
    Registra(*transazione);
    CreaIngresso(ingresso);
    return transazione;
}

// Only EErroreDB is shown to the database, and it is rethrown unchanged.
template <typename Lavoro> void TQuery::OsservandoLaConnessione(Lavoro lavoro) {
    try {
        lavoro();
    } catch (const EErroreDB& errore) {
        // A lost connection is remembered: the next use attaches again.
        if (Database)
            Database->Osserva(errore);
        throw;
    }
}

// Selects open a cursor and read their first row here. Other statements execute at once and leave
// the cursor at its end.
void TQuery::Open() {
    OsservandoLaConnessione([this] {
        TMessaggioIngresso ingresso;
        TTransazione* transazione = PreparaEsecuzione(ingresso);
        Stato stato;
        if (tipoIstruzione_ == isc_info_sql_stmt_select ||
            tipoIstruzione_ == isc_info_sql_stmt_select_for_upd) {
            cursore_ = client::Interfaccia<Firebird::IResultSet>(istruzione_->openCursor(
                &stato, transazione->Handle(), ingresso.Metadati(), ingresso.Dati(), metadati_.get(), 0));
            fineCursore_ = false;
        } else {
            // Anything else runs at once; a procedure's output is its one row.
            bufferFetch_.assign(lunghezzaMessaggio_, 0);
            istruzione_->execute(&stato, transazione->Handle(), ingresso.Metadati(), ingresso.Dati(),
                                 campi_.empty() ? nullptr : metadati_.get(),
                                 campi_.empty() ? nullptr : bufferFetch_.data());
            fineCursore_ = true;
        }
        // The transaction records the open cursor; Close, TieniRighe and Taglia take it off again.
        transazioneCursore_ = transazione;
        transazione->RegistraCursore(this);
        attiva_ = true;
        try {
            if (fineCursore_ && !campi_.empty()) {
                // A procedure's output becomes row 0, with an empty blob list as its entry.
                righe_.insert(righe_.end(), bufferFetch_.begin(), bufferFetch_.end());
                ++numeroRighe_;
                blobRighe_.emplace_back();
            }
            // An empty select leaves no rows and a failed fetch, so eof_ is true; one procedure
            // row or one fetched row leaves it false.
            eof_ = numeroRighe_ == 0 && !LeggiRiga();
        } catch (...) {
            Close(); // no half-open query with a cursor in an unknown state
            throw;
        }
    });
}

// A select is opened and closed at once without reading rows. Other statements execute, and their
// affected count is asked for later by RowsAffected.
void TQuery::ExecSQL() {
    OsservandoLaConnessione([this] {
        righeToccate_ = 0;
        contaDaLeggere_ = false;
        TMessaggioIngresso ingresso;
        TTransazione* transazione = PreparaEsecuzione(ingresso);
        Stato stato;
        if (tipoIstruzione_ == isc_info_sql_stmt_select ||
            tipoIstruzione_ == isc_info_sql_stmt_select_for_upd) {
            client::Interfaccia<Firebird::IResultSet> cursore(istruzione_->openCursor(
                &stato, transazione->Handle(), ingresso.Metadati(), ingresso.Dati(), metadati_.get(), 0));
            cursore->close(&stato);
            cursore.Concluso();
            return;
        }
        bufferFetch_.assign(lunghezzaMessaggio_, 0);
        istruzione_->execute(&stato, transazione->Handle(), ingresso.Metadati(), ingresso.Dati(),
                             campi_.empty() ? nullptr : metadati_.get(),
                             campi_.empty() ? nullptr : bufferFetch_.data());
        contaDaLeggere_ = true;
    });
}

// The count is read once and cached; a failure recorded in the status gives -1.
qint64 TQuery::RowsAffected() const {
    // Asked only when wanted: through a server it is one more round trip.
    if (contaDaLeggere_ && istruzione_) {
        client::StatoMuto stato;
        righeToccate_ = static_cast<qint64>(istruzione_->getAffectedRecords(&stato));
        if (stato.Fallito())
            righeToccate_ = -1;
        contaDaLeggere_ = false;
    }
    return righeToccate_;
}

// Opens the blob by id in the cursor's transaction and appends it in chunks of up to 32 KiB.
// RESULT_SEGMENT is a partial segment and keeps the loop going; any other result ends it.
QByteArray TQuery::LeggiBlob(const unsigned char* id) {
    Stato stato;
    ISC_QUAD quad;
    std::memcpy(&quad, id, sizeof quad);
    client::Interfaccia<Firebird::IBlob> blob(
        Database->Handle()->openBlob(&stato, transazioneCursore_->Handle(), &quad, 0, nullptr));
    QByteArray contenuto;
    char pezzo[32768];
    for (;;) {
        unsigned letti = 0;
        const int esito = blob->getSegment(&stato, sizeof pezzo, pezzo, &letti);
        if (esito != Firebird::IStatus::RESULT_OK && esito != Firebird::IStatus::RESULT_SEGMENT)
            break;
        contenuto.append(pezzo, static_cast<int>(letti));
    }
    blob->close(&stato);
    blob.Concluso();
    return contenuto;
}

bool TQuery::LeggiRiga() {
    Stato stato;
    return LeggiRiga(stato);
}

// Grows the row buffer by one message and fetches into it. On an exception or end of data the
// buffer shrinks back, so it always holds exactly numeroRighe_ messages. Blob columns are read
// right after the row, and an EErroreDB is shown to the database before it is rethrown.
bool TQuery::LeggiRiga(Stato& stato) {
    try {
        if (fineCursore_ || !cursore_)
            return false;
        // Straight into the rows: one buffer for all of them, no copy per row.
        const size_t inizio = righe_.size();
        righe_.resize(inizio + lunghezzaMessaggio_);
        unsigned char* riga = righe_.data() + inizio;
        int esito = Firebird::IStatus::RESULT_ERROR;
        try {
            esito = cursore_->fetchNext(&stato, riga);
        } catch (...) {
            righe_.resize(inizio);
            throw;
        }
        if (esito != Firebird::IStatus::RESULT_OK) {
            righe_.resize(inizio);
            fineCursore_ = true;
            return false;
        }
        ++numeroRighe_;
        if (colonneBlob_.empty())
            return true;
        std::vector<QByteArray> blobs;
        for (int colonna : colonneBlob_) {
            const TCampo& campo = campi_[static_cast<size_t>(colonna)];
            riga = righe_.data() + inizio; // a blob read does not move the rows, but be plain
            const bool nullo = Leggi<short>(riga + campo.offsetNull_) != 0;
            blobs.push_back(nullo ? QByteArray() : LeggiBlob(riga + campo.offset_));
        }
        blobRighe_.push_back(std::move(blobs));
        return true;
    } catch (const EErroreDB& errore) {
        if (Database)
            Database->Osserva(errore);
        throw;
    }
}

void TQuery::ChiudiCursore() noexcept {
    cursore_.Azzera();
    fineCursore_ = true;
}

// Resets the whole result; afterwards there is no current row, so every field reads as null.
void TQuery::Close() noexcept {
    // A change in progress belongs to the row being left.
    if (aggiornamento_)
        aggiornamento_->Cancel();
    ChiudiCursore();
    if (transazioneCursore_) {
        transazioneCursore_->TogliCursore(this);
        transazioneCursore_ = nullptr;
    }
    righe_.clear();
    numeroRighe_ = 0;
    blobRighe_.clear();
    tagliata_ = false;
    attiva_ = false;
    eof_ = true;
    posizione_ = 0;
}

// Moves to the first held row without reading again.
void TQuery::First() {
    posizione_ = 0;
    eof_ = numeroRighe_ == 0;
}

// Walks the held rows and fetches one more only past the last of them.
void TQuery::Next() {
    if (eof_)
        return;
    if (posizione_ + 1 < RecordCount() || LeggiRiga())
        ++posizione_;
    else
        eof_ = true; // the last row stays current, as a grid expects
}

// Reads every row, then frees the cursor and the statement; rows and fields stay readable without
// the connection.
void TQuery::TieniRighe() {
    FetchAll();
    ChiudiCursore();
    if (transazioneCursore_) {
        transazioneCursore_->TogliCursore(this);
        transazioneCursore_ = nullptr;
    }
    // Off the connection's list too: a connection attached again drops what it prepared.
    LasciaIstruzione();
}

// Moves the shared position to the asked row just long enough to read one value; out-of-range rows
// give an invalid QVariant.
QVariant TQuery::ValoreIn(int riga, int campo) const {
    if (riga < 0 || riga >= numeroRighe_)
        return {};
    const int corrente = posizione_;
    posizione_ = riga;
    QVariant valore = Fields(campo).Valore();
    posizione_ = corrente;
    return valore;
}

// Compares two held rows column by column, and both queries must share the same message layout.
// The blob counter counts blob columns seen, including null ones, so it indexes each row's blob
// list.
bool TQuery::StessaRiga(int riga, const TQuery& altra, int rigaAltra) const {
    if (riga < 0 || riga >= numeroRighe_ || rigaAltra < 0 || rigaAltra >= altra.numeroRighe_ ||
        lunghezzaMessaggio_ != altra.lunghezzaMessaggio_ || campi_.size() != altra.campi_.size())
        return false;
    const unsigned char* questa = righe_.data() + static_cast<size_t>(riga) * lunghezzaMessaggio_;
    const unsigned char* quella =
        altra.righe_.data() + static_cast<size_t>(rigaAltra) * lunghezzaMessaggio_;
    size_t blob = 0;
    for (size_t i = 0; i < campi_.size(); ++i) {
        const TCampo& campo = campi_[i];
        const TCampo& altro = altra.campi_[i];
        if (campo.tipo_ != altro.tipo_ || campo.offset_ != altro.offset_ ||
            campo.offsetNull_ != altro.offsetNull_ || campo.lunghezza_ != altro.lunghezza_ ||
            campo.scala_ != altro.scala_ || campo.charset_ != altro.charset_)
            return false;
        const bool nullo = Leggi<short>(questa + campo.offsetNull_) != 0;
        const bool blobColonna = campo.tipo_ == SQL_BLOB;
        if (nullo != (Leggi<short>(quella + campo.offsetNull_) != 0))
            return false;
        if (nullo) {
            blob += blobColonna ? 1 : 0;
            continue;
        }
        const unsigned char* a = questa + campo.offset_;
        const unsigned char* b = quella + campo.offset_;
        switch (campo.tipo_) {
        case SQL_VARYING: // the bytes past the length are whatever the buffer held
            if (Leggi<unsigned short>(a) != Leggi<unsigned short>(b) ||
                std::memcmp(a + 2, b + 2, Leggi<unsigned short>(a)) != 0)
                return false;
            break;
        case SQL_BLOB: // the contents, read with the row: the same text may have a new id
            if (blobRighe_[static_cast<size_t>(riga)][blob] !=
                altra.blobRighe_[static_cast<size_t>(rigaAltra)][blob])
                return false;
            break;
        default:
            if (std::memcmp(a, b, campo.lunghezza_) != 0)
                return false;
        }
        blob += blobColonna ? 1 : 0;
    }
    return true;
}

// Marks the query as cut only when its cursor had rows left, so LeggiAltre knows to resume. With
// connessione set, the prepared statement is dropped as well.
void TQuery::Taglia(bool connessione) noexcept {
    if (!fineCursore_)
        tagliata_ = true;
    ChiudiCursore();
    if (transazioneCursore_) {
        transazioneCursore_->TogliCursore(this);
        transazioneCursore_ = nullptr;
    }
    // A connection attached again knows nothing of what this one prepared.
    if (connessione)
        LasciaIstruzione();
}

// Saves the held rows and columns, reopens (Open clears them), then puts the saved rows before the
// new ones. With 50 rows held and one read on reopening, the query holds 51. If Open throws, the
// old state comes back, still marked cut.
void TQuery::Riprendi() {
    std::vector<unsigned char> tenute = std::move(righe_);
    std::vector<std::vector<QByteArray>> blobTenuti = std::move(blobRighe_);
    const int numeroTenute = numeroRighe_;
    const unsigned lunghezza = lunghezzaMessaggio_;
    const int posizione = posizione_;
    // A statement prepared again makes its columns again; the rows held need the old ones.
    const std::vector<TCampo> campi = campi_;
    const std::vector<int> colonneBlob = colonneBlob_;
    const auto rimetti = [&](bool colonne) {
        righe_ = std::move(tenute);
        blobRighe_ = std::move(blobTenuti);
        numeroRighe_ = numeroTenute;
        posizione_ = posizione;
        attiva_ = true;
        eof_ = numeroRighe_ == 0;
        if (colonne) {
            campi_ = campi;
            colonneBlob_ = colonneBlob;
            lunghezzaMessaggio_ = lunghezza;
        }
    };
    try {
        Open();
    } catch (...) {
        // Held as they were, to be tried again.
        rimetti(true);
        tagliata_ = true;
        fineCursore_ = true;
        throw;
    }
    // A different message length means the old rows no longer fit the new columns, so the
    // statement is closed and the held rows are put back.
    if (lunghezzaMessaggio_ != lunghezza) {
        Close();
        rimetti(true);
        throw EErroreDB(QStringLiteral("Le colonne lette sono cambiate: aggiornare la griglia."));
    }
    // The statement's rows from its first again, after those held: telling them apart is the
    // reader's business.
    tenute.insert(tenute.end(), righe_.begin(), righe_.end());
    for (auto& blobs : blobRighe_)
        blobTenuti.push_back(std::move(blobs));
    const int nuove = numeroRighe_;
    rimetti(false);
    numeroRighe_ += nuove;
    eof_ = numeroRighe_ == 0;
    tagliata_ = false;
}

// Returns how many rows were added, including one read while resuming: with 100 asked and 30 left,
// it gives 30.
int TQuery::LeggiAltre(int quante) {
    if (!AltreRighe())
        return 0;
    const int prima = numeroRighe_;
    if (tagliata_)
        Riprendi();
    Stato stato;
    while (numeroRighe_ - prima < quante && LeggiRiga(stato)) {
    }
    return numeroRighe_ - prima;
}

void TQuery::FetchAll() {
    Stato stato;
    while (LeggiRiga(stato)) {
    }
}

// Rows are fixed-size messages back to back: with 120-byte messages, row 3 starts at byte 360.
const unsigned char* TQuery::RigaCorrente() const {
    if (!attiva_ || numeroRighe_ == 0)
        return nullptr;
    return righe_.data() + static_cast<size_t>(posizione_) * lunghezzaMessaggio_;
}

const TCampo& TQuery::Fields(int indice) const {
    if (indice < 0 || indice >= FieldCount())
        throw EErroreDB(QStringLiteral("Field index out of range: ") + QString::number(indice));
    return campi_[static_cast<size_t>(indice)];
}

// Matches aliases without regard to case and returns the first match, so a repeated alias always
// finds the earlier column.
const TCampo* TQuery::FindField(const QString& nome) const {
    for (const TCampo& campo : campi_)
        if (campo.nome_.compare(nome, Qt::CaseInsensitive) == 0)
            return &campo;
    return nullptr;
}

const TCampo& TQuery::FieldByName(const QString& nome) const {
    const TCampo* campo = FindField(nome);
    if (campo == nullptr)
        throw EErroreDB(QStringLiteral("Field '") + nome + QStringLiteral("' not found"));
    return *campo;
}

QStringList TQuery::NomiCampi() const {
    QStringList nomi;
    for (const TCampo& campo : campi_)
        nomi.append(campo.nome_);
    return nomi;
}

// Closes first so no cursor outlives its text; the edits bump the version, so the next run parses
// and prepares again.
void TQuery::ImpostaSQL(std::initializer_list<QString> righe) {
    Close();
    SQL.Clear();
    for (const QString& riga : righe)
        SQL.Add(riga);
}

void TQuery::ApriSQL(std::initializer_list<QString> righe) {
    ImpostaSQL(righe);
    Open();
}

} // namespace fb
