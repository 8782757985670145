#pragma once

#include "../forms/ListaMarcabile.h"

#include "../fb/Query.h"
#include "../fb/Transazione.h"

#include <QHash>
#include <QSet>
#include <QTimer>

// Every occupied window semaphore of the company archive, of any user, to free by hand.
class TSemaforiForm : public TListaMarcabile {
    Q_OBJECT
public:
    TSemaforiForm(QWidget* owner, TTabXForm* dataModule);

    QTableView* GridSemafori;
    QPushButton* ButtonLiberaSemafori;
    // The window's own transaction on the archive: freeing semaphores never ends the work of
    // a library window editing in the archive's default transaction.
    fb::TTransazione TransazioneSemafori;
    fb::TQuery QuerySemafori;
    fb::TQuery QueryAux;

    void ButtonLiberaSemaforiClick();

    // Rows whose holders are read as the window opens; the others' as they come into view.
    static inline int DetentoriAllApertura = 10000;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void ApriSemafori();
    void MostraDetentori();
    void DetentoriInVista();
    void CercaDetentori(int da, int a);
    void RegistraUso();

    QHash<QString, QStringList> detentori_;
    QSet<QString> cercati_;
    bool conIndice_ = false;
    QTimer cercaInVista_;
};
