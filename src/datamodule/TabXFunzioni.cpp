// What the data module offers the function libraries: the launch of a single-integer
// export, the recording of a launched window's handle, and the way to reach the module.

#include "datamodule/TabX.h"

#include "fb/Errore.h"
#include "fb/Valori.h"
#include "piattaforma/Librerie.h"

#include <quendra/Funzioni.h>


void TTabXForm::AvviaFunzXDll(const QString& dll, const QString& funzione, qint32 intero) {
    if (void* esportazione = piattaforma::CaricaEsportazione(dll, funzione))
        reinterpret_cast<QuendraFunzione1>(esportazione)(intero);
}

bool TTabXForm::ScritturaHandleDiApertura(qint32 idFinestra, qint64 handle) {
    try {
        // A fresh snapshot, so the row that the launch has just committed is seen.
        QueryNorvane.Close();
        if (TransazioneUser.InTransaction())
            TransazioneUser.Rollback();
        TransazioneUser.StartTransaction();
        const QString imposta =
            QStringLiteral("UPDATE KESTOLOGFUNZ SET HANDLEFINESTRA=") + fb::Quota(handle);
        const QString finestra = QStringLiteral("IDFINESTRA=") + fb::Quota(idFinestra);
        QueryNorvane.SQL.Clear();
        if (sessioneCorrente_ == 0) {
            QueryNorvane.SQL.Add(imposta);
            QueryNorvane.SQL.Add(QStringLiteral("WHERE ") + finestra);
        } else {
            // IDFINESTRA has no index: the session's rows are few, the whole log is not. A
            // window logged under another session is still looked for in the whole log, in
            // the same round trip.
            QueryNorvane.SQL.Add(QStringLiteral("EXECUTE BLOCK AS BEGIN"));
            QueryNorvane.SQL.Add(imposta);
            QueryNorvane.SQL.Add(QStringLiteral("WHERE CODICESESSIONE=") +
                                 fb::Quota(sessioneCorrente_));
            QueryNorvane.SQL.Add(QStringLiteral("AND ") + finestra + QLatin1Char(';'));
            QueryNorvane.SQL.Add(QStringLiteral("IF (ROW_COUNT = 0) THEN"));
            QueryNorvane.SQL.Add(imposta);
            QueryNorvane.SQL.Add(QStringLiteral("WHERE ") + finestra + QLatin1Char(';'));
            QueryNorvane.SQL.Add(QStringLiteral("END"));
        }
        QueryNorvane.ExecSQL();
        TransazioneUser.CommitRetaining();
        return true;
    } catch (const fb::EErroreDB&) {
        return false;
    }
}
