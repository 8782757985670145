// The demo's printing library: the rows of a dataset as a table under the report's title,
// in Qt's print preview, from which they print or go to a PDF file.

#include "datamodule/TabX.h"

#include <quendra/Funzioni.h>

#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

namespace {

// Builds one HTML string: the title as a heading, the report name in small print only when it is
// not empty, then a bordered table with one header cell per field definition and one row per
// record. Every text is escaped, so markup inside a value shows as plain text.
QString Html(const QString& titolo, const QString& report, fb::TDataSet& dataset) {
    QString html = QStringLiteral("<h2>") + titolo.toHtmlEscaped() + QStringLiteral("</h2>");
    if (!report.isEmpty())
        html += QStringLiteral("<p><small>") + report.toHtmlEscaped() + QStringLiteral("</small></p>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (const fb::TDefinizioneCampo& campo : dataset.FieldDefs())
        html += QStringLiteral("<th>") + campo.Nome.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    // A report shows every row, not just those the grid has read so far.
    dataset.FetchAll();
    // RecordCount is read after FetchAll, so the loop covers every row; an empty dataset leaves a
    // table with its header row only.
    for (int riga = 0; riga < dataset.RecordCount(); ++riga) {
        html += QStringLiteral("<tr>");
        for (int campo = 0; campo < dataset.FieldCount(); ++campo)
            html += QStringLiteral("<td>") + fb::TestoValore(dataset.Valore(riga, campo)).toHtmlEscaped() +
                    QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void SalvaPdf(QWidget* padre, const QTextDocument& documento, const QString& titolo) {
    const QString file = QFileDialog::getSaveFileName(padre, QStringLiteral("Salva in PDF"), titolo + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty name means the save dialog was cancelled, and no file is written.
    if (file.isEmpty())
        return;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    documento.print(&pdf);
}

void MostraAnteprima(void* dataset, void* modulo) {
    // modulo points to a pointer to the data module, so it is dereferenced twice; dataset points
    // straight at the dataset.
    TTabXForm* tabx = *static_cast<TTabXForm**>(modulo);
    auto& righe = *static_cast<fb::TDataSet*>(dataset);
    const QString titolo = tabx->GetV(QStringLiteral("TitoloStampa"));
    // Declared before the dialog, so it outlives it; both lambdas below capture it by reference.
    QTextDocument documento;
    documento.setHtml(Html(titolo, tabx->GetV(QStringLiteral("NomeReport")), righe));

    QPrinter stampante(QPrinter::HighResolution);
    stampante.setDocName(titolo);
    QPrintPreviewDialog anteprima(&stampante);
    anteprima.setObjectName(QStringLiteral("AnteprimaStampa"));
    anteprima.setWindowTitle(QStringLiteral("Anteprima di stampa - ") + titolo);
    // Each repaint of the preview prints the same document onto the printer the dialog passes in.
    QObject::connect(&anteprima, &QPrintPreviewDialog::paintRequested, &anteprima,
                     [&documento](QPrinter* printer) { documento.print(printer); });
    // The PDF action is added only when the preview has a toolbar; without one the preview still
    // shows.
    if (auto* barra = anteprima.findChild<QToolBar*>()) {
        QAction* pdf = barra->addAction(QStringLiteral("Salva PDF"));
        pdf->setObjectName(QStringLiteral("AzioneSalvaPdf"));
        QObject::connect(pdf, &QAction::triggered, &anteprima,
                         [&] { SalvaPdf(&anteprima, documento, titolo); });
    }
    anteprima.resize(900, 700);
    anteprima.exec();
}

} // namespace

// Both entries show the same preview and always return 0.
QUENDRA_ESPORTA int32_t QUENDRA_STDCALL ShowVrot11FormD(void* dataset, void* modulo) {
    MostraAnteprima(dataset, modulo);
    return 0;
}

QUENDRA_ESPORTA int32_t QUENDRA_STDCALL ShowVrot11MemFormD(void* dataset, void* modulo) {
    MostraAnteprima(dataset, modulo);
    return 0;
}
