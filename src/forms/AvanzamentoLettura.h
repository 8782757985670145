#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;

// While it lives, a read of many rows (a grid going to its last row, a key located far down)
// that takes more than a moment shows how many rows are read, with a button that stops it.
class TAvanzamentoLettura {
public:
    TAvanzamentoLettura();
    ~TAvanzamentoLettura();
    TAvanzamentoLettura(const TAvanzamentoLettura&) = delete;
    TAvanzamentoLettura& operator=(const TAvanzamentoLettura&) = delete;

private:
    bool Avanza(int righe);

    QElapsedTimer inizio_;
    QPointer<QProgressDialog> dialogo_;
};
