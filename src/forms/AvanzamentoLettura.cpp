#include "forms/AvanzamentoLettura.h"

#include "fb/DataSet.h"

#include <QApplication>
#include <QProgressDialog>

namespace {

// Shorter reads go by unseen.
constexpr int AttesaMs = 400;

} // namespace

TAvanzamentoLettura::TAvanzamentoLettura() {
    fb::TDataSet::ImpostaAvanzamento([this](int righe) { return Avanza(righe); });
}

TAvanzamentoLettura::~TAvanzamentoLettura() {
    fb::TDataSet::ImpostaAvanzamento(nullptr);
    delete dialogo_;
}

bool TAvanzamentoLettura::Avanza(int righe) {
    if (righe < 0) {
        delete dialogo_;
        inizio_.invalidate();
        return true;
    }
    if (!inizio_.isValid())
        inizio_.start();
    if (!dialogo_ && inizio_.elapsed() >= AttesaMs) {
        dialogo_ =
            new QProgressDialog(QStringLiteral("Lettura delle righe in corso..."),
                                QStringLiteral("Interrompi"), 0, 0, QApplication::activeWindow());
        dialogo_->setWindowTitle(QStringLiteral("Lettura"));
        dialogo_->setWindowModality(Qt::ApplicationModal);
        dialogo_->setMinimumDuration(0);
        dialogo_->show();
    }
    if (!dialogo_)
        return true;
    dialogo_->setLabelText(
        QStringLiteral("Righe lette: %1").arg(QLocale(QLocale::Italian).toString(righe)));
    // The box's button, not a stop signal: its handler would close the windows whose dataset
    // is reading under this call. It is handled once the read is over or stopped.
    QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    return dialogo_ && !dialogo_->wasCanceled();
}
