// Running a menu entry, a quick entry or a big button through its function library.

#include "app/BaseMain.h"

#include "app/BarraProgrammi.h"
#include "app/FunzioniDll.h"
#include "datamodule/TabX.h"
#include "fb/Valori.h"
#include "piattaforma/Messaggi.h"

#include <QPushButton>
#include <QTimer>

namespace {

// What a menu row or a big button runs.
struct Funzione {
    QString Dll;
    QString Nome;
    QString Livello2Versione;
    QString Parametri;
};

Funzione LeggiFunzione(const fb::TQuery& query) {
    return {query.FieldByName(QStringLiteral("DLL")).AsString(),
            query.FieldByName(QStringLiteral("FUNZIONE")).AsString(),
            query.FieldByName(QStringLiteral("LIVELLO2VERSIONE")).AsString(),
            query.FieldByName(QStringLiteral("PARAMETRIBLOB")).AsString()};
}

const QString InizioErroreVoce = QStringLiteral(
    "Impossibile caricare la finestra relativa alla voce di menu selezionata. Controllare le impostazioni di "
    "menu del programma ");
const QString InizioErrorePulsantone = QStringLiteral(
    "Impossibile caricare la finestra relativa al pulsantone premuto. Controllare le impostazioni del "
    "pulsantone ");

} // namespace

void TBaseMainForm::EseguiFunzioneVoce(qint32 programma, qint32 menu, int modo) {
    // The profile's check and the entry in one statement, one round trip: the entry's columns
    // are NULL when it is missing, and PROFILO counts the profile's rows.
    QStringList righe{
        QStringLiteral("SELECT V.DLL, V.FUNZIONE, V.LIVELLO2VERSIONE, V.PARAMETRIBLOB, V.MENU")};
    if (!MantieniStdMin)
        righe << QStringLiteral(", (SELECT COUNT(*) FROM PROFILI WHERE CODICE=:CODICE) PROFILO");
    // RDB$DATABASE has a single row, so the LEFT JOIN returns at least one row even when DETTMENU
    // has no match for the program and menu; in that case the V columns come back NULL. Only the
    // first row is read.
    righe << QStringLiteral(
        "FROM RDB$DATABASE LEFT JOIN DETTMENU V ON (V.PROGRAMMA=:PROGRAMMA)AND(V.MENU=:MENU)");
    // MantieniStdMin must be read the same way here and at 56. Otherwise CODICE would be bound, or
    // PROFILO read, on a statement that lacks it.
    fb::TQuery& voce = PreparataAux(righe);
    if (!MantieniStdMin)
        voce.ParamByName(QStringLiteral("CODICE")).AsString(QString::number(CodiceProfilo));
    voce.ParamByName(QStringLiteral("PROGRAMMA")).AsString(QString::number(programma));
    voce.ParamByName(QStringLiteral("MENU")).AsString(QString::number(menu));
    voce.Open();
    // The profile check comes before the entry check. So a user whose profile is missing gets the
    // profile error even when the menu entry is also missing.
    if (!MantieniStdMin && voce.FieldByName(QStringLiteral("PROFILO")).AsInteger() == 0) {
        voce.Close();
        piattaforma::MostraErrore(QStringLiteral("Errore di configurazione dell'utente ") +
                                  TabXForm->GetNomeUser() +
                                  QStringLiteral(": il profilo sicurezza assegnato non esiste"));
        return;
    }
    // MENU is one of the join columns, so it is NULL exactly when no DETTMENU row matched.
    if (voce.FieldByName(QStringLiteral("MENU")).IsNull()) {
        voce.Close();
        piattaforma::MostraErrore(InizioErroreVoce + QString::number(programma) + QStringLiteral(": manca il menu ") +
                                  QString::number(menu));
        return;
    }
    const Funzione funzione = LeggiFunzione(voce);
    voce.Close();

    // The internal commands are compared case-insensitively, so "chiudi" also closes. They are
    // tested before the DLL check, so they need no DLL.
    const QString interna = funzione.Nome.toUpper();
    if (interna == QStringLiteral("CHIUDI")) {
        // The window closes once the click has been handled.
        QTimer::singleShot(0, this, &TBaseMainForm::close);
        return;
    }
    if (interna == QStringLiteral("CAMBIOUTENTE")) {
        CambioUtente();
        return;
    }
    if (interna == QStringLiteral("CAMBIODITTA")) {
        CambioDitta();
        return;
    }
    if (funzione.Dll.isEmpty()) {
        piattaforma::MostraErrore(InizioErroreVoce + QString::number(programma) + QStringLiteral(": manca la DLL ") +
                                  QStringLiteral("di riferimento per caricare la finestra nel menu ") +
                                  QString::number(menu));
        return;
    }
    if (funzione.Nome.isEmpty()) {
        piattaforma::MostraErrore(InizioErroreVoce + QString::number(programma) + QStringLiteral(": manca la ") +
                                  QStringLiteral("funzione di riferimento per caricare la finestra nel menu ") +
                                  QString::number(menu));
        return;
    }
    // modo passes through unchanged: it is 1 from EventoVoceOnClick and 2 from EventoVoce2OnClick.
    AvviaFunzione(funzione.Dll, funzione.Nome, funzione.Parametri, modo);
}

void TBaseMainForm::PulsantoneClick(QPushButton* pulsante) {
    // The button's "Tag" property holds the PULSANTONI ID. A missing or non-numeric property gives
    // 0 through toInt.
    const qint32 id = pulsante->property("Tag").toInt();
    fb::TQuery& riga = PreparataAux({QStringLiteral("SELECT DLL,FUNZIONE,LIVELLO2VERSIONE,PARAMETRIBLOB"),
                                     QStringLiteral("FROM PULSANTONI"), QStringLiteral("WHERE ID=:ID")});
    riga.ParamByName(QStringLiteral("ID")).AsString(QString::number(id));
    riga.Open();
    // An unknown ID gives only a warning. Button rows also skip the CHIUDI, CAMBIOUTENTE and
    // CAMBIODITTA checks, so those names go straight to AvviaFunzione.
    if (riga.Eof()) {
        riga.Close();
        piattaforma::MostraAvviso(QStringLiteral("Errore nella configurazione del pulsantone"));
        return;
    }
    const Funzione funzione = LeggiFunzione(riga);
    riga.Close();
    if (funzione.Dll.isEmpty()) {
        piattaforma::MostraErrore(InizioErrorePulsantone + QString::number(id) + QStringLiteral(": manca la DLL ") +
                                  QStringLiteral("di riferimento per caricare la finestra"));
        return;
    }
    if (funzione.Nome.isEmpty()) {
        piattaforma::MostraErrore(InizioErrorePulsantone + QString::number(id) +
                                  QStringLiteral(": manca la funzione ") +
                                  QStringLiteral("di riferimento per caricare la finestra"));
        return;
    }
    // For buttons the row itself picks the mode: an active LIVELLO2VERSIONE flag gives 2, the
    // loaders that take parameters, and anything else gives 1.
    AvviaFunzione(funzione.Dll, funzione.Nome, funzione.Parametri,
                  fb::FlagAttivo(funzione.Livello2Versione) ? 2 : 1);
}

// The steps every launch shares once the entry is known: session, call log, company,
// then the loader of the export's form.
void TBaseMainForm::AvviaFunzione(const QString& dll, const QString& funzione, const QString& parametri, int modo) {
    // Nothing runs from the access pages, whatever reached here.
    if (!SessioneAperta)
        return;
    // Passing true makes the check warn the user when the session is missing or already closed.
    if (!VerificaStatoSessione(true))
        return;
    // The call is logged before the form loads, so the window identifier can reach the X and Y
    // loaders. It is 0 when LogFinestre is off.
    const qint32 idFinestra = AggiornaKestoLogFunz(funzione);
    // A failed company update stops the launch after the call has already been logged.
    if (!AggiornaDittaUtente(TabXForm->GetNumUser(), TabXForm->GetDitta()))
        return;
    // The form goes by the export name's last character, upper case only.
    const QChar ultimo = funzione.isEmpty() ? QChar() : funzione.back();
    // For example, "ApriY" always goes to CaricaFunzioneDLL3Y with parameters. "ApriX" goes to
    // CaricaFunzioneDLL2X in mode 2 and CaricaFunzioneDLLX otherwise. "Apri" in mode 1 goes to
    // CaricaFunzioneDLL without parameters. A lowercase "y" or "x" falls to the last branch.
    if (ultimo == QLatin1Char('Y'))
        CaricaFunzioneDLL3Y(dll, funzione, parametri, idFinestra);
    else if (ultimo == QLatin1Char('X'))
        modo == 2 ? CaricaFunzioneDLL2X(dll, funzione, parametri, idFinestra)
                  : CaricaFunzioneDLLX(dll, funzione, idFinestra);
    else
        modo == 2 ? CaricaFunzioneDLL2(dll, funzione, parametri) : CaricaFunzioneDLL(dll, funzione);
}

void TBaseMainForm::EventoVoceOnClick(QAction* voce) {
    // Mode 1: parameters reach the form only when the export name ends in Y.
    EseguiFunzioneVoce(TagMenuPrincipale, voce->data().toInt(), 1);
}

// Whatever the launch did, the users transaction starts afresh and the menu is read again.
void TBaseMainForm::EventoVoce2OnClick(QAction* voce) {
    const qint32 menu = voce->data().toInt();
    // The reload must run whether or not the launch throws, so the exception is caught only to
    // reload and then rethrown.
    try {
        EseguiFunzioneVoce(TagMenuPrincipale, menu, 2);
    } catch (...) {
        // If the reload itself throws here, that exception replaces the launch's.
        RicaricaDopoVoce2();
        throw;
    }
    RicaricaDopoVoce2();
}

void TBaseMainForm::RicaricaDopoVoce2() {
    // Any open work on the users transaction is rolled back, so StartTransaction always begins
    // from no active transaction.
    if (TabXForm->TransazioneUser.InTransaction())
        TabXForm->TransazioneUser.Rollback();
    TabXForm->TransazioneUser.StartTransaction();
    // The menu is reloaded only when a program group is active, using that group's Tag.
    if (TGruppoProgramma* attivo = MenuProgrammi->GruppoAttivo())
        CaricaMenu(attivo->Tag());
}

void TBaseMainForm::CaricaFunzioneDLL(const QString& dll, const QString& funzione) {
    // Each loader wrapper adds the current user number from TabXForm to what it forwards.
    FunzioniDll->CaricaFunzioneDLL(dll, funzione, TabXForm->GetNumUser());
}

void TBaseMainForm::CaricaFunzioneDLL2(const QString& dll, const QString& funzione, const QString& parametri) {
    FunzioniDll->CaricaFunzioneDLL2(dll, funzione, parametri, TabXForm->GetNumUser());
}

void TBaseMainForm::CaricaFunzioneDLLX(const QString& dll, const QString& funzione, qint32 idFinestra) {
    FunzioniDll->CaricaFunzioneDLLX(dll, funzione, idFinestra, TabXForm->GetNumUser());
}

void TBaseMainForm::CaricaFunzioneDLL2X(const QString& dll, const QString& funzione, const QString& parametri,
                                        qint32 idFinestra) {
    FunzioniDll->CaricaFunzioneDLL2X(dll, funzione, parametri, idFinestra, TabXForm->GetNumUser());
}

void TBaseMainForm::CaricaFunzioneDLL3Y(const QString& dll, const QString& funzione, const QString& parametri,
                                        qint32 idFinestra) {
    FunzioniDll->CaricaFunzioneDLL3Y(dll, funzione, parametri, idFinestra, TabXForm->GetNumUser());
}
