/*
 * Starts, ends and tracks transactions on a TDatabase. StartTransaction builds a parameter buffer
 * from Params, starts on the default database and joins that database's list. Queries whose
 * cursors run in the transaction register here, so every way of ending it first closes them or,
 * for queries read on demand, cuts them while keeping their rows. A generation counter advances at
 * each start, end and retaining step, and the generations ended by Termina are remembered so that
 * PersaAllaGenerazione can still answer for them later.
 */
#include "fb/Transazione.h"

#include "fb/Client.h"
#include "fb/Database.h"
#include "fb/Query.h"

#include <ibase.h>

#include <algorithm>

namespace fb {

namespace {

struct ParametroTpb {
    const char* nome;
    unsigned char tag;
};

// The only names Params accepts, matched without regard to case, each with the tag it adds to the
// buffer.
constexpr ParametroTpb parametriTpb[] = {
    {"isc_tpb_consistency", isc_tpb_consistency},
    {"isc_tpb_concurrency", isc_tpb_concurrency},
    {"isc_tpb_read_committed", isc_tpb_read_committed},
    {"isc_tpb_rec_version", isc_tpb_rec_version},
    {"isc_tpb_no_rec_version", isc_tpb_no_rec_version},
    {"isc_tpb_wait", isc_tpb_wait},
    {"isc_tpb_nowait", isc_tpb_nowait},
    {"isc_tpb_read", isc_tpb_read},
    {"isc_tpb_write", isc_tpb_write},
    {"isc_tpb_no_auto_undo", isc_tpb_no_auto_undo},
};

// Removes every copy of the pointer; a pointer not in the list leaves it unchanged.
template <typename T> void Togli(std::vector<T*>& lista, T* elemento) {
    lista.erase(std::remove(lista.begin(), lista.end(), elemento), lista.end());
}

} // namespace

TTransazione::TTransazione(TDatabase* database) : DefaultDatabase(database) {}

TTransazione::~TTransazione() { Termina(); }

QByteArray TTransazione::CreaTpb() const {
    // No lines give an empty buffer, and the transaction starts with the engine's defaults.
    if (Params.isEmpty())
        return {};
    client::Stato stato;
    client::Interfaccia<Firebird::IXpbBuilder> tpb(
        client::Util()->getXpbBuilder(&stato, Firebird::IXpbBuilder::TPB, nullptr, 0));
    for (const QString& riga : Params) {
        // Spaces around a line are ignored, so " ISC_TPB_NOWAIT " matches isc_tpb_nowait; tags go
        // in in the order of the lines.
        const QString nome = riga.trimmed();
        const auto trovato =
            std::find_if(std::begin(parametriTpb), std::end(parametriTpb), [&](const ParametroTpb& p) {
                return nome.compare(QLatin1String(p.nome), Qt::CaseInsensitive) == 0;
            });
        if (trovato == std::end(parametriTpb))
            throw EErroreDB(QStringLiteral("Unknown transaction parameter: ") + riga);
        tpb->insertTag(&stato, trovato->tag);
    }
    const unsigned lunghezza = tpb->getBufferLength(&stato);
    const unsigned char* buffer = tpb->getBuffer(&stato);
    return QByteArray(reinterpret_cast<const char*>(buffer), static_cast<int>(lunghezza));
}

namespace {

EErroreDB TransazionePersa() {
    return EErroreDB(QStringLiteral("Connection lost: the transaction's work was not committed"), {335544741});
}

} // namespace

bool TTransazione::PersaConLaConnessione() noexcept {
    // True only for an active transaction whose database knows its connection is lost; that
    // transaction is then ended here.
    if (!InTransaction() || databaseAttivo_ == nullptr || !databaseAttivo_->Persa())
        return false;
    Termina();
    return true;
}

// Every error is told to the database; only a lost connection also ends the transaction.
void TTransazione::Osserva(const EErroreDB& errore) noexcept {
    if (databaseAttivo_)
        databaseAttivo_->Osserva(errore);
    if (errore.ConnessionePersa())
        Termina();
}

void TTransazione::StartTransaction() {
    // One that went with a lost connection is let go: this one starts on the new connection.
    PersaConLaConnessione();
    if (InTransaction())
        throw EErroreDB(QStringLiteral("Transaction is active"));
    if (DefaultDatabase == nullptr)
        throw EErroreDB(QStringLiteral("Transaction has no database"));
    DefaultDatabase->RiattaccaSePersa();
    if (!DefaultDatabase->Connected())
        throw EErroreDB(QStringLiteral("Il database non è collegato: l'operazione non può essere eseguita."));
    const QByteArray tpb = CreaTpb();
    auto& lista = DefaultDatabase->transazioni_;
    // Once startTransaction succeeds only the push_back is left, and with room reserved it cannot
    // throw and leave a started transaction off the database's list.
    lista.reserve(lista.size() + 1); // so that nothing fails once the transaction runs
    client::Stato stato;
    try {
        handle_ = client::Interfaccia<Firebird::ITransaction>(DefaultDatabase->Handle()->startTransaction(
            &stato, static_cast<unsigned>(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData())));
    } catch (const EErroreDB& errore) {
        // The transaction stays inactive, and the database sees the failure before it propagates.
        DefaultDatabase->Osserva(errore);
        throw;
    }
    databaseAttivo_ = DefaultDatabase;
    lista.push_back(this);
    ++generazione_;
}

void TTransazione::ChiudiCursori() {
    // Each query leaves the list before it is cut or closed, so the loop ends whether or not those
    // calls remove it themselves.
    while (!cursori_.empty()) {
        TQuery* q = cursori_.back();
        cursori_.pop_back();
        // An active query read on demand keeps its rows and is marked cut; every other query is
        // closed.
        if (q->suRichiesta_ && q->Active())
            q->Taglia(false);
        else
            q->Close();
    }
}

void TTransazione::Stacca() {
    if (databaseAttivo_)
        Togli(databaseAttivo_->transazioni_, this);
    databaseAttivo_ = nullptr;
}

void TTransazione::Commit() {
    if (!InTransaction())
        throw EErroreDB(QStringLiteral("Transaction is not active"));
    // A transaction gone with its connection is ended, and the commit fails rather than report
    // work that was not saved.
    if (PersaConLaConnessione())
        throw TransazionePersa();
    ChiudiCursori();
    client::Stato stato;
    try {
        handle_->commit(&stato); // a failed commit leaves the transaction active, to be rolled back
    } catch (const EErroreDB& errore) {
        Osserva(errore);
        throw;
    }
    // Only after a successful commit is the handle concluded and taken off the database's list.
    handle_.Concluso();
    Stacca();
    ++generazione_;
}

void TTransazione::Rollback() {
    if (!InTransaction())
        throw EErroreDB(QStringLiteral("Transaction is not active"));
    // Gone with the connection: there is nothing left to undo.
    if (PersaConLaConnessione())
        return;
    ChiudiCursori();
    // Whatever the outcome there is nothing left to end: a rollback that fails (connection
    // lost) lets the handle go all the same.
    client::Interfaccia<Firebird::ITransaction> transazione = std::move(handle_);
    // Kept before Stacca clears databaseAttivo_, so a failed rollback can still be told to the
    // database.
    TDatabase* database = databaseAttivo_;
    Stacca();
    ++generazione_;
    client::Stato stato;
    try {
        transazione->rollback(&stato);
    } catch (const EErroreDB& errore) {
        if (database)
            database->Osserva(errore);
        // On a lost connection a failed rollback counts as done; any other error propagates with
        // the transaction already inactive.
        if (!errore.ConnessionePersa())
            throw;
        return;
    }
    transazione.Concluso();
}

void TTransazione::ConfermaOAnnulla(bool trattieni) {
    // On failure a transaction that is still active is rolled back before the error propagates; if
    // that rollback throws, its error travels instead.
    try {
        if (trattieni)
            CommitRetaining();
        else
            Commit();
    } catch (const EErroreDB&) {
        if (InTransaction())
            Rollback();
        throw;
    }
}

void TTransazione::CommitRetaining() {
    if (!InTransaction())
        throw EErroreDB(QStringLiteral("Transaction is not active"));
    if (PersaConLaConnessione())
        throw TransazionePersa();
    client::Stato stato;
    // The generation moves even when the commit fails; cursors are not closed, since the
    // transaction goes on.
    ++generazione_;
    try {
        handle_->commitRetaining(&stato);
    } catch (const EErroreDB& errore) {
        Osserva(errore);
        throw;
    }
}

void TTransazione::RollbackRetaining() {
    if (!InTransaction())
        throw EErroreDB(QStringLiteral("Transaction is not active"));
    if (PersaConLaConnessione())
        return;
    client::Stato stato;
    ++generazione_;
    try {
        handle_->rollbackRetaining(&stato);
    } catch (const EErroreDB& errore) {
        Osserva(errore);
        // Only a lost connection is swallowed, and Osserva has then ended the transaction.
        if (!errore.ConnessionePersa())
            throw;
    }
}

// True for the current generation on a dead connection, and for any generation that Termina
// recorded.
bool TTransazione::PersaAllaGenerazione(quint64 generazione) const {
    // Still running on a connection known to be dead: lost, though not yet let go.
    if (generazione == generazione_ && InTransaction() && databaseAttivo_ && databaseAttivo_->Persa())
        return true;
    return std::find(generazioniPerse_.begin(), generazioniPerse_.end(), generazione) != generazioniPerse_.end();
}

void TTransazione::Termina() noexcept {
    // Called from the destructor and from loss handling, so it must not throw; an inactive
    // transaction has nothing to end.
    if (!InTransaction())
        return;
    try {
        generazioniPerse_.push_back(generazione_);
    } catch (...) {
        // Out of memory: the loss goes unrecorded rather than the clean-up failing.
    }
    ChiudiCursori();
    Stacca();
    handle_.Azzera();
    ++generazione_;
}

void TTransazione::RegistraCursore(TQuery* q) {
    // A query is registered once, however many times it runs in this transaction.
    if (std::find(cursori_.begin(), cursori_.end(), q) == cursori_.end())
        cursori_.push_back(q);
}

void TTransazione::TogliCursore(TQuery* q) { Togli(cursori_, q); }

} // namespace fb
