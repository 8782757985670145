/*
 * Shows a query's rows in a dialog grid where the user marks rows by their key column, with F3, a
 * double click or the select-all and deselect-all buttons. TModelloRighe copies every row as text
 * when it loads and may append extra columns, whose values come from a hash keyed by the row's
 * key. The model reads the marks straight from the form's ListaSelezionate through a pointer and
 * caches them as a set. The dialog changes that list and then calls MarcheCambiate, so that the
 * delegate repaints marked rows in the highlight colour.
 */
#include "forms/ListaMarcabile.h"

#include "fb/Query.h"
#include "forms/Dialogo.h"
#include "piattaforma/Protezione.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Each cell filled with the window colour, or the marking colour when its row is marked; the
// text in black, 2 pixels in from the cell's left and top edges, clipped to the cell.
class TCellaMarcabile : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pittore, const QStyleOptionViewItem& opzione, const QModelIndex& indice) const override {
        const auto* modello = static_cast<const TModelloRighe*>(indice.model());
        const QPalette& tavolozza = opzione.palette;
        pittore->save();
        // The text rectangle is not elided, so clipping is what keeps long text inside its cell.
        pittore->setClipRect(opzione.rect);
        // The marking colour stands for the desktop's; the selection colour is what this
        // system's users read as "chosen".
        pittore->fillRect(opzione.rect, modello->Marcata(indice.row()) ? tavolozza.color(QPalette::Highlight)
                                                                        : tavolozza.color(QPalette::Base));
        pittore->setPen(Qt::black);
        pittore->setFont(opzione.font);
        const QRect testo = opzione.rect.adjusted(2, 2, 0, 0);
        pittore->drawText(testo, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          indice.data(Qt::DisplayRole).toString());
        // With selection turned off, this dotted frame is the only sign of the current cell.
        if (opzione.state & QStyle::State_HasFocus) {
            pittore->setPen(QPen(Qt::black, 1, Qt::DotLine));
            pittore->drawRect(opzione.rect.adjusted(0, 0, -1, -1));
        }
        pittore->restore();
    }
};

} // namespace

TModelloRighe::TModelloRighe(const QString& campoChiave, const QStringList* marche, QObject* parent)
    : QAbstractTableModel(parent), campoChiave_(campoChiave), marche_(marche) {}

void TModelloRighe::Carica(fb::TQuery& query) {
    beginResetModel();
    nomi_.clear();
    righe_.clear();
    titoliAggiunti_.clear();
    valoriAggiunti_.clear();
    // Stays -1 when the key field is not among the column names, which compare exactly; then no
    // row has a key and none can be marked.
    colonnaChiave_ = -1;
    if (query.Active()) {
        nomi_ = query.NomiCampi();
        colonnaChiave_ = static_cast<int>(nomi_.indexOf(campoChiave_));
        // Every row is read first so the loop sees them all, and the query is left on its first
        // row afterwards.
        query.FetchAll();
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList riga;
            for (int i = 0; i < query.FieldCount(); ++i)
                riga << query.Fields(i).AsString();
            righe_.push_back(riga);
        }
        query.First();
    }
    endResetModel();
}

void TModelloRighe::ImpostaColonneAggiunte(const QStringList& titoli, const QHash<QString, QStringList>& valori) {
    // The column count changes, so the model is reset instead of signalling a data change.
    beginResetModel();
    titoliAggiunti_ = titoli;
    valoriAggiunti_ = valori;
    endResetModel();
}

void TModelloRighe::CambiaValoriAggiunti(const QHash<QString, QStringList>& valori) {
    valoriAggiunti_ = valori;
    // The titles stay the same, so only the extra columns are repainted: with 3 query columns and
    // 2 titles, columns 3 and 4.
    if (!righe_.empty() && !titoliAggiunti_.isEmpty())
        emit dataChanged(index(0, static_cast<int>(nomi_.size())),
                         index(rowCount() - 1, columnCount() - 1));
}

QStringList TModelloRighe::Chiavi() const {
    // One entry per row in row order, with empty keys and duplicates kept.
    QStringList chiavi;
    for (int riga = 0; riga < rowCount(); ++riga)
        chiavi << Chiave(riga);
    return chiavi;
}

void TModelloRighe::Svuota() {
    beginResetModel();
    titoliAggiunti_.clear();
    valoriAggiunti_.clear();
    nomi_.clear();
    righe_.clear();
    colonnaChiave_ = -1;
    endResetModel();
}

QString TModelloRighe::Chiave(int riga) const {
    // Empty when there is no key column or the row is out of range; an empty key is never marked.
    if (colonnaChiave_ < 0 || riga < 0 || riga >= static_cast<int>(righe_.size()))
        return {};
    return righe_[static_cast<size_t>(riga)][colonnaChiave_];
}

bool TModelloRighe::Marcata(int riga) const {
    const QString chiave = Chiave(riga);
    if (chiave.isEmpty())
        return false;
    // The set is rebuilt only after the list changes. Changing the shared list detaches it from
    // the copy kept here, so its data pointer differs, and the size test catches the other cases.
    // Each painted cell then costs one hash lookup.
    if (marche_->constData() != marcheViste_.constData() ||
        marche_->size() != marcheViste_.size()) {
        marcheViste_ = *marche_;
        insiemeMarche_ = QSet<QString>(marcheViste_.cbegin(), marcheViste_.cend());
    }
    return insiemeMarche_.contains(chiave);
}

void TModelloRighe::MarcheCambiate() {
    // Repaints every cell, since any row's mark may have changed.
    if (!righe_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TModelloRighe::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(righe_.size());
}

int TModelloRighe::columnCount(const QModelIndex& parent) const {
    // Without query columns, the extra columns are not shown either.
    if (parent.isValid() || nomi_.isEmpty())
        return 0;
    return static_cast<int>(nomi_.size() + titoliAggiunti_.size());
}

QVariant TModelloRighe::data(const QModelIndex& indice, int ruolo) const {
    if (!indice.isValid() || ruolo != Qt::DisplayRole)
        return {};
    // A query column shows its text as loaded, or empty beyond the end of the row's list.
    if (indice.column() < nomi_.size())
        return righe_[static_cast<size_t>(indice.row())].value(indice.column());
    // An extra column shows the key's list at the column's offset past the query columns: with 3
    // query columns, column 4 shows item 1. A missing key or a short list shows empty.
    return valoriAggiunti_.value(Chiave(indice.row())).value(indice.column() - nomi_.size());
}

QVariant TModelloRighe::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const {
    if (ruolo != Qt::DisplayRole)
        return {};
    if (orientamento == Qt::Horizontal)
        return sezione < nomi_.size() ? nomi_.value(sezione) : titoliAggiunti_.value(sezione - nomi_.size());
    return {};
}

TListaMarcabile::TListaMarcabile(QWidget* owner, TTabXForm* dataModule, const QString& nomeGriglia,
                                 const QString& campoChiave)
    : QDialog(owner), TabXForm(dataModule) {
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setSizeGripEnabled(true);

    griglia_ = new QTableView(this);
    griglia_->setObjectName(nomeGriglia);
    // The model reads the form's own list through a pointer, so the list must outlive it; the grid
    // owns the model.
    modello_ = new TModelloRighe(campoChiave, &ListaSelezionate, griglia_);
    griglia_->setModel(modello_);
    griglia_->setItemDelegate(new TCellaMarcabile(griglia_));
    griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Marks, not the selection, show the chosen rows, and the delegate's focus frame shows the
    // current cell.
    griglia_->setSelectionMode(QAbstractItemView::NoSelection);
    griglia_->verticalHeader()->setDefaultSectionSize(griglia_->fontMetrics().height() + 6);
    griglia_->verticalHeader()->setFixedWidth(12);
    // Keys reach the grid and mouse clicks reach its viewport, so both are filtered.
    griglia_->installEventFilter(this);
    griglia_->viewport()->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("F3 o doppio click per selezionare / deselezionare"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: teal"));

    ButtonSel = CreaPulsante(QStringLiteral("ButtonSel"), QStringLiteral("&Seleziona tutte"), {});
    connect(ButtonSel, &QPushButton::clicked, this, piattaforma::Protetto([this] { ButtonSelClick(); }));
    ButtonDeSel = CreaPulsante(QStringLiteral("ButtonDeSel"), QStringLiteral("&Deseleziona tutte"), {});
    connect(ButtonDeSel, &QPushButton::clicked, this, piattaforma::Protetto([this] { ButtonDeSelClick(); }));
    ButtonChiudi = CreaPulsante(QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"), {});
    connect(ButtonChiudi, &QPushButton::clicked, this, piattaforma::Protetto([this] { ButtonChiudiClick(); }));
}

QPushButton* TListaMarcabile::CreaPulsante(const QString& nome, const QString& testo, const QRect& geometria) {
    auto* pulsante = new QPushButton(testo, this);
    pulsante->setObjectName(nome);
    // Speed buttons: they never take the focus from the grid.
    pulsante->setFocusPolicy(Qt::NoFocus);
    pulsante->setAutoDefault(false);
    // A null rectangle leaves the button's geometry as it is, and all three buttons here pass one.
    if (!geometria.isNull())
        pulsante->setGeometry(geometria);
    return pulsante;
}

void TListaMarcabile::MostraRighe(fb::TQuery* query) {
    // A null query empties the grid; otherwise the first cell becomes current, so that F3 acts on
    // a row at once.
    if (query)
        modello_->Carica(*query);
    else
        modello_->Svuota();
    griglia_->resizeColumnsToContents();
    if (modello_->rowCount() > 0)
        griglia_->setCurrentIndex(modello_->index(0, 0));
}

void TListaMarcabile::MostraColonneAggiunte(const QStringList& titoli, const QHash<QString, QStringList>& valori) {
    // The reset loses the current cell, so it is kept and put back; qMax turns the -1 of a missing
    // current cell into 0.
    const QModelIndex corrente = griglia_->currentIndex();
    // After the query's columns, in the order given: what the window was designed to show
    // stays in view at its first size.
    modello_->ImpostaColonneAggiunte(titoli, valori);
    griglia_->resizeColumnsToContents();
    if (modello_->rowCount() > 0)
        griglia_->setCurrentIndex(modello_->index(qMax(0, corrente.row()), qMax(0, corrente.column())));
}

void TListaMarcabile::AggiornaColonneAggiunte(const QHash<QString, QStringList>& valori) {
    modello_->CambiaValoriAggiunti(valori);
}

void TListaMarcabile::CommutaRigaCorrente() {
    const QString chiave = modello_->Chiave(griglia_->currentIndex().row());
    if (chiave.isEmpty())
        return;
    // removeAll also drops any duplicate copies of the key.
    if (ListaSelezionate.contains(chiave))
        ListaSelezionate.removeAll(chiave);
    else
        ListaSelezionate << chiave;
    modello_->MarcheCambiate();
}

void TListaMarcabile::GrigliaKeyUp(int tasto) {
    if (tasto == Qt::Key_F3)
        CommutaRigaCorrente();
}

void TListaMarcabile::ButtonSelClick() {
    ListaSelezionate.clear();
    // Each distinct non-empty key is added once, in row order, even when several rows share it.
    QSet<QString> marcate;
    for (int riga = 0; riga < modello_->rowCount(); ++riga) {
        const QString chiave = modello_->Chiave(riga);
        if (!chiave.isEmpty() && !marcate.contains(chiave)) {
            marcate.insert(chiave);
            ListaSelezionate << chiave;
        }
    }
    // The current cell moves to the first row and keeps its column.
    if (modello_->rowCount() > 0)
        griglia_->setCurrentIndex(modello_->index(0, qMax(0, griglia_->currentIndex().column())));
    modello_->MarcheCambiate();
}

void TListaMarcabile::ButtonDeSelClick() {
    ListaSelezionate.clear();
    modello_->MarcheCambiate();
}

void TListaMarcabile::ButtonChiudiClick() { close(); }

bool TListaMarcabile::eventFilter(QObject* oggetto, QEvent* evento) {
    // A held key repeats its release: only the real one counts, so one press toggles once.
    if (oggetto == griglia_ && evento->type() == QEvent::KeyRelease) {
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        if (!tasto->isAutoRepeat())
            piattaforma::EseguiProtetto([codice = tasto->key(), this] { GrigliaKeyUp(codice); });
    }
    // A double click anywhere in the grid toggles the current row, which a click on a row
    // has just made current.
    if (oggetto == griglia_->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        // A double click outside every cell leaves the current row as it was and toggles that row.
        const QModelIndex sotto = griglia_->indexAt(static_cast<QMouseEvent*>(evento)->position().toPoint());
        if (sotto.isValid())
            griglia_->setCurrentIndex(sotto);
        piattaforma::EseguiProtetto([this] { CommutaRigaCorrente(); });
        // The event is consumed, so the view does not also handle the double click.
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TListaMarcabile::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    // Anchored children are placed only after the dialog has taken its new size.
    Ancore.Applica();
}

void TListaMarcabile::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The dialog is centred each time it is shown, after the base class has shown it.
    CentraSulloSchermo(*this);
}
