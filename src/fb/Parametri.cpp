/*
 * Holds statement parameter values and turns them into what the client library takes. A TParametro
 * holds a NULL, a 64-bit integer, an encoded text or a column's raw bytes with its type
 * description. SostituisciParametri rewrites each :NAME marker outside quotes and comments into
 * '?' and lists the names in order. TMessaggioIngresso::Crea then lays the values, one per marker
 * in that order, into an input message whose types follow each value. Letterale renders a value as
 * SQL text instead.
 */
#include "fb/Parametri.h"

#include "fb/Client.h"
#include "fb/Query.h"
#include "fb/TestoArchivio.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

namespace fb {

using client::Stato;

// ---- TParametro ---------------------------------------------------------------------------

void TParametro::AsString(const QString& valore) {
    // Converted first: a text refused leaves the parameter as it was.
    dati_ = CodificaPerArchivio(valore, nome_);
    tipo_ = Tipo::Testo;
}

void TParametro::AsInteger(qint64 valore) {
    tipo_ = Tipo::Intero;
    intero_ = valore;
    dati_.clear();
}

void TParametro::Clear() {
    tipo_ = Tipo::Nullo;
    dati_.clear();
}

// A NULL column gives a NULL parameter; any other copies the column's type description and raw
// bytes, so the value goes back exactly as read.
void TParametro::Assign(const TCampo& campo) {
    if (campo.IsNull()) {
        Clear();
        return;
    }
    tipo_ = Tipo::Colonna;
    tipoSql_ = campo.tipo_;
    sottotipo_ = campo.sottotipo_;
    scala_ = campo.scala_;
    lunghezza_ = campo.lunghezza_;
    charset_ = campo.charset_;
    // A blob goes back by its id, valid in the transaction that read it.
    const unsigned ingombro = campo.lunghezza_ + (campo.tipo_ == SQL_VARYING ? sizeof(short) : 0);
    // A VARYING column carries its 2-byte length before the text: a column 10 bytes long copies 12
    // bytes, a fixed text 10.
    dati_ = QByteArray(reinterpret_cast<const char*>(campo.Dati() + campo.offset_),
                       static_cast<qsizetype>(ingombro));
}

namespace {

// Copies at most sizeof(T) bytes into a zeroed value, so a shorter buffer never reads past its
// end.
template <typename T> qint64 Intero(const QByteArray& byte) {
    T valore{};
    std::memcpy(&valore, byte.constData(), std::min(sizeof valore, static_cast<size_t>(byte.size())));
    return valore;
}

} // namespace

// Texts are quoted with each ' doubled, so it's gives 'it''s', and integers are written as digits.
// A column value comes out only when it is a text or an unscaled integer; any other kind, scaled
// numbers included, gives NULL.
QString TParametro::Letterale() const {
    const auto testo = [](const QByteArray& byte) {
        return QLatin1Char('\'') + client::Decodifica(byte.constData(), byte.size()).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    };
    switch (tipo_) {
    case Tipo::Nullo:
        return QStringLiteral("NULL");
    case Tipo::Intero:
        return QString::number(intero_);
    case Tipo::Testo:
        return testo(dati_);
    case Tipo::Colonna:
        if (tipoSql_ == SQL_VARYING && dati_.size() >= 2)
            return testo(dati_.mid(2));
        if (tipoSql_ == SQL_TEXT)
            return testo(dati_);
        if (scala_ == 0 && tipoSql_ == SQL_SHORT)
            return QString::number(Intero<qint16>(dati_));
        if (scala_ == 0 && tipoSql_ == SQL_LONG)
            return QString::number(Intero<qint32>(dati_));
        if (scala_ == 0 && tipoSql_ == SQL_INT64)
            return QString::number(Intero<qint64>(dati_));
        return QStringLiteral("NULL");
    }
    return QStringLiteral("NULL");
}

void TParametro::AssignValue(const TParametro& altro) {
    const QString nome = nome_;
    *this = altro;
    nome_ = nome;
}

// ---- Markers ------------------------------------------------------------------------------

namespace {

// ASCII letters and underscore start a name; digits and $ may follow.
bool InizioNome(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool CarattereNome(QChar c) { return InizioNome(c) || (c >= u'0' && c <= u'9') || c == u'$'; }

// For q'(...)' the text ends at )'; a delimiter with no pair, as in q'!...!', closes with itself.
QChar ChiusuraQ(QChar apertura) {
    switch (apertura.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return apertura;
    }
}

// Past the closing; the end of the text when it never closes, so an open comment or quote takes
// the rest.
qsizetype FinoA(const QString& t, QStringView chiusura, qsizetype da) {
    const qsizetype j = t.indexOf(chiusura, da);
    return j < 0 ? t.size() : j + chiusura.size();
}

// Past the end of a comment starting at i; i itself when none starts there.
qsizetype FineCommento(const QString& t, qsizetype i) {
    if (i + 1 >= t.size())
        return i;
    if (t[i] == u'-' && t[i + 1] == u'-')
        return FinoA(t, u"\n", i + 2);
    if (t[i] == u'/' && t[i + 1] == u'*')
        return FinoA(t, u"*/", i + 2);
    return i;
}

// Past the end of a quoted text or identifier starting at i; i itself when none starts there.
// One left open runs to the end of the statement.
qsizetype FineTraApici(const QString& t, qsizetype i) {
    const QChar c = t[i];
    if (c == u'\'' || c == u'"') // a doubled quote closes and opens again: same result
        return FinoA(t, QStringView(&t.constData()[i], 1), i + 1);
    // q must not end a longer name, so a word such as seq before a quote is no q-string; q'[a']b]'
    // ends at the ]' after b.
    const bool testoQ = (c == u'q' || c == u'Q') && i + 2 < t.size() && t[i + 1] == u'\'' &&
                        (i == 0 || !CarattereNome(t[i - 1]));
    if (testoQ)
        return FinoA(t, QString(ChiusuraQ(t[i + 2])) + QLatin1Char('\''), i + 3);
    return i;
}

// i moves past blanks and comments.
void SaltaVuoti(const QString& t, qsizetype& i) {
    while (i < t.size()) {
        const qsizetype fine = FineCommento(t, i);
        if (fine != i)
            i = fine;
        else if (t[i].isSpace())
            ++i;
        else
            break;
    }
}

// The next word after blanks and comments, upper case; i moves past it.
QString ParolaSuccessiva(const QString& t, qsizetype& i) {
    SaltaVuoti(t, i);
    const qsizetype inizio = i;
    while (i < t.size() && InizioNome(t[i]))
        ++i;
    return t.mid(inizio, i - inizio).toUpper();
}

// Where the statement's parameter markers may stand: everywhere in plain SQL; in an EXECUTE
// BLOCK only in its input list, whose values are the statement's parameters, since the body's
// :names are its own variables; nowhere in a procedure or trigger being defined.
qsizetype FineParametri(const QString& t) {
    qsizetype i = 0;
    const QString prima = ParolaSuccessiva(t, i);
    if (prima == u"CREATE" || prima == u"ALTER" || prima == u"RECREATE")
        return 0;
    if (prima != u"EXECUTE" || ParolaSuccessiva(t, i) != u"BLOCK")
        return t.size();
    SaltaVuoti(t, i);
    // An EXECUTE BLOCK with no input list has no markers.
    if (i >= t.size() || t[i] != u'(')
        return 0;
    // Counts parentheses past quotes and comments to find the one closing the input list; an
    // unbalanced list gives 0, so no markers.
    int aperte = 0;
    while (i < t.size()) {
        const qsizetype fine = std::max(FineTraApici(t, i), FineCommento(t, i));
        if (fine != i) {
            i = fine;
            continue;
        }
        if (t[i] == u'(')
            ++aperte;
        else if (t[i] == u')' && --aperte == 0)
            return i + 1;
        ++i;
    }
    return 0;
}

} // namespace

TTestoParametri SostituisciParametri(const QString& testo) {
    TTestoParametri risultato;
    // The common case, a statement of literals, costs one scan.
    const qsizetype n = testo.contains(QLatin1Char(':')) ? FineParametri(testo) : 0;
    if (n == 0) {
        risultato.Testo = testo;
        return risultato;
    }
    risultato.Testo.reserve(testo.size());
    qsizetype copiato = 0;
    qsizetype i = 0;
    // Each :NAME before n becomes ? and its name, as written, is appended once per use, so :A
    // twice gives two entries. Example: "WHERE A = :A AND B = ':X'" becomes "WHERE A = ? AND B =
    // ':X'" with names [A].
    while (i < n) {
        // At most one of the two moves from a given i; max takes that one.
        const qsizetype fine = std::max(FineTraApici(testo, i), FineCommento(testo, i));
        if (fine != i) {
            i = fine;
            continue;
        }
        if (testo[i] == u':' && i + 1 < n && InizioNome(testo[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && CarattereNome(testo[j]))
                ++j;
            risultato.Testo += QStringView(testo).mid(copiato, i - copiato);
            risultato.Testo += QLatin1Char('?');
            risultato.Nomi.append(testo.mid(i + 1, j - i - 1));
            copiato = i = j;
            continue;
        }
        ++i;
    }
    // Text from n on, such as an EXECUTE BLOCK body, is copied untouched.
    risultato.Testo += QStringView(testo).mid(copiato);
    return risultato;
}

// ---- Input message ------------------------------------------------------------------------

namespace {

// The longest text a VARCHAR can carry.
constexpr qsizetype LunghezzaMassimaTesto = 32765;

template <typename T> void Scrivi(unsigned char* p, const T& valore) {
    std::memcpy(p, &valore, sizeof valore);
}

} // namespace

// The i-th value describes the statement's i-th parameter. Each slot's type is replaced to fit its
// value, with | 1u marking it nullable, and the buffer is then laid out by the metadata that
// results.
void TMessaggioIngresso::Crea(Firebird::IMessageMetadata* descrizione,
                              const std::vector<const TParametro*>& valori) {
    using Tipo = TParametro::Tipo;
    Stato stato;
    client::Interfaccia<Firebird::IMetadataBuilder> costruttore(descrizione->getBuilder(&stato));
    for (unsigned i = 0; i < valori.size(); ++i) {
        const TParametro& v = *valori[i];
        switch (v.tipo_) {
        case Tipo::Nullo:
            // A NULL keeps the type the statement expects there.
            costruttore->setType(&stato, i, descrizione->getType(&stato, i) | 1u);
            break;
        case Tipo::Testo:
            // Raised in the first pass, before any buffer exists.
            if (v.dati_.size() > LunghezzaMassimaTesto)
                throw EErroreDB(QStringLiteral("Parameter '") + v.nome_ +
                                QStringLiteral("': text longer than ") +
                                QString::number(LunghezzaMassimaTesto) + QStringLiteral(" bytes"));
            // The charset stays the one the statement expects there.
            costruttore->setType(&stato, i, SQL_VARYING | 1u);
            costruttore->setSubType(&stato, i, 0);
            costruttore->setScale(&stato, i, 0);
            // An empty text is declared 1 byte long, while its length below is written as 0.
            costruttore->setLength(&stato, i, static_cast<unsigned>(std::max<qsizetype>(v.dati_.size(), 1)));
            break;
        case Tipo::Intero:
            costruttore->setType(&stato, i, SQL_INT64 | 1u);
            costruttore->setSubType(&stato, i, 0);
            costruttore->setScale(&stato, i, 0);
            costruttore->setLength(&stato, i, sizeof(qint64));
            costruttore->setCharSet(&stato, i, 0);
            break;
        case Tipo::Colonna:
            costruttore->setType(&stato, i, v.tipoSql_ | 1u);
            costruttore->setSubType(&stato, i, v.sottotipo_);
            costruttore->setScale(&stato, i, v.scala_);
            costruttore->setLength(&stato, i, v.lunghezza_);
            costruttore->setCharSet(&stato, i, v.charset_);
            break;
        }
    }
    metadati_ = client::Interfaccia<Firebird::IMessageMetadata>(costruttore->getMetadata(&stato));
    // Zero-filled and sized by the built metadata; every offset below comes from it, not from the
    // statement's own description.
    buffer_.assign(metadati_->getMessageLength(&stato), 0);
    for (unsigned i = 0; i < valori.size(); ++i) {
        const TParametro& v = *valori[i];
        unsigned char* dati = buffer_.data() + metadati_->getOffset(&stato, i);
        unsigned char* nullo = buffer_.data() + metadati_->getNullOffset(&stato, i);
        // Every value gets an indicator: -1 for NULL, 0 otherwise.
        Scrivi<short>(nullo, v.IsNull() ? -1 : 0);
        switch (v.tipo_) {
        case Tipo::Nullo:
            break;
        case Tipo::Testo:
            // The 2-byte length, then the bytes; the length fits, since texts over 32765 bytes
            // were refused above.
            Scrivi(dati, static_cast<unsigned short>(v.dati_.size()));
            std::memcpy(dati + sizeof(unsigned short), v.dati_.constData(), static_cast<size_t>(v.dati_.size()));
            break;
        case Tipo::Intero:
            Scrivi(dati, v.intero_);
            break;
        case Tipo::Colonna:
            // The column's bytes as Assign copied them, a VARYING length prefix included.
            std::memcpy(dati, v.dati_.constData(), static_cast<size_t>(v.dati_.size()));
            break;
        }
    }
}

} // namespace fb
