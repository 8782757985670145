// The access window's components, at their designed places and sizes.

#include "app/BaseMain.h"

#include "app/Applicazione.h"
#include "app/BarraProgrammi.h"
#include "app/PulsantePredefinito.h"
#include "app/RegoleAccesso.h"
#include "app/Schermo.h"
#include "app/FunzioniDll.h"
#include "app/SpinButton.h"
#include "datamodule/TabX.h"
#include "db/ZavDB.h"
#include "piattaforma/Protezione.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStackedWidget>

#include <exception>

// Starts as "STANDARD" until the program start changes it. FormCreate copies it into Modalita, and
// each user row read by AccodaUtenti is tested with it through UtenteElencabile.
QString ModalitaProgramma = QStringLiteral("STANDARD");

namespace {

// Names the family and size only. If no Tahoma is installed or registered, Qt's font matching
// picks the nearest family.
QFont Tahoma(int punti, bool grassetto = false) {
    QFont carattere(QStringLiteral("Tahoma"), punti);
    carattere.setBold(grassetto);
    return carattere;
}

// Password fields show a star for each character, as the users know them.
class StileAsterisco : public QProxyStyle {
public:
    // Changes the password echo character and nothing else. Every other hint goes to the style the
    // proxy wraps, so the field keeps the look of the application's style.
    int styleHint(StyleHint hint, const QStyleOption* opzione, const QWidget* widget,
                  QStyleHintReturn* ritorno) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, opzione, widget, ritorno);
    }
};

// The parent takes ownership through Qt's object tree, so nothing here needs deleting. The object
// name is what ScalaComponenti uses to tell designed components from the toolkit's inner widgets:
// it skips empty names and names starting with "qt_".
template <typename T> T* Crea(QWidget* parent, const char* nome) {
    auto* componente = new T(parent);
    componente->setObjectName(QString::fromLatin1(nome));
    return componente;
}

QLabel* CreaEtichetta(QWidget* parent, const char* nome, const QString& testo, QRect posto) {
    auto* etichetta = Crea<QLabel>(parent, nome);
    etichetta->setText(testo);
    etichetta->setGeometry(posto);
    return etichetta;
}

QPushButton* CreaPulsante(QWidget* parent, const char* nome, const QString& testo, QRect posto) {
    auto* pulsante = Crea<QPushButton>(parent, nome);
    pulsante->setText(testo);
    pulsante->setGeometry(posto);
    return pulsante;
}

// setStyle does not take ownership of the style, so setParent hands it to the field, and it is
// deleted with it. Each call receives its own StileAsterisco, so no style object is shared between
// the two password fields.
QLineEdit* CreaCampoPassword(QWidget* parent, const char* nome, QRect posto, QStyle* stile) {
    auto* campo = Crea<QLineEdit>(parent, nome);
    campo->setEchoMode(QLineEdit::Password);
    campo->setStyle(stile);
    stile->setParent(campo);
    campo->setGeometry(posto);
    return campo;
}

// The same caption is used on both pages, the combo page and the list page.
const QString TestoSelezione = QStringLiteral("Selezionare l'utente e premere OK");

} // namespace

// The order matters. The components must exist before CollegaEventi connects them, and FunzioniDll
// before CollegaSemafori sets its callbacks. FormCreate comes last because it creates TabXForm,
// which those callbacks read when they run.
TBaseMainForm::TBaseMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("BaseMainForm"));
    setWindowTitle(QStringLiteral("Autenticazione"));
    setFont(Tahoma(8));
    resize(625, 454);
    CreaComponenti();
    CollegaEventi();
    FunzioniDll = std::make_unique<TFunzioniDll>();
    CollegaSemafori();
    try {
        FormCreate();
    } catch (const std::exception& e) {
        TApplicazione::MostraEccezione(e);
    }
    // Modalita is set inside FormCreate. If FormCreate threw before that point, Modalita is still
    // empty, which differs from ModalitaSmall, so the window is centred as a standard one.
    if (Modalita != ModalitaSmall)
        CentraSulloSchermo();
}

// Integer halves. For example, a 1920x1080 screen and the 625x454 window give (1295/2, 626/2) =
// (647, 313). A window larger than the screen gets a negative origin.
void TBaseMainForm::CentraSulloSchermo() {
    const QSize schermo = DimensioneSchermo();
    move((schermo.width() - width()) / 2, (schermo.height() - height()) / 2);
}

// FormClose also calls DistruggiDataModule. That function sets TabXForm to null, so a second call
// here deletes nothing.
TBaseMainForm::~TBaseMainForm() { DistruggiDataModule(); }

// Every launch asks the company archive whether a critical window stands in the way, and
// takes the semaphore of a critical window it opens.
void TBaseMainForm::CollegaSemafori() {
    // Both callbacks read TabXForm when they are called, not when they are set. Until FormCreate
    // has run, the data module does not exist. A refusal is reported with the current user's
    // number before false is returned.
    FunzioniDll->Semafori.PuoAprire = [this](const QString& dll, const QString& funzione) {
        if (VerificaSemaforiCritici(dll, funzione, TabXForm->IBDatabase1))
            return true;
        SegnalaSemaforoOccupato(TabXForm->GetNumUser(), dll, funzione, TabXForm->IBDatabase1);
        return false;
    };
    // Occupa is like PuoAprire, but it also records the window identifier with the semaphore it
    // takes.
    FunzioniDll->Semafori.Occupa = [this](const QString& dll, const QString& funzione, qint32 idFinestra) {
        if (OccupaSemaforo(dll, funzione, TabXForm->GetNumUser(), idFinestra, TabXForm->IBDatabase1))
            return true;
        SegnalaSemaforoOccupato(TabXForm->GetNumUser(), dll, funzione, TabXForm->IBDatabase1);
        return false;
    };
}

void TBaseMainForm::CreaComponenti() {
    Panel1 = Crea<QWidget>(this, "Panel1");
    setCentralWidget(Panel1);
    // The filter is what lets a Resize of Panel1 reach DisponiPanel1.
    Panel1->installEventFilter(this);

    NotebookMain = Crea<QStackedWidget>(Panel1, "NotebookMain");
    // Opaque: Panel1's own captions and big buttons show only once the pages are hidden.
    NotebookMain->setAutoFillBackground(true);
    CreaPaginaDefault();
    CreaPaginaLista();

    // It is created hidden. DisponiPanel1 still gives it a geometry, so it is in place whenever it
    // is shown.
    MenuProgrammi = Crea<TBarraProgrammi>(Panel1, "MenuProgrammi");
    MenuProgrammi->hide();

    // Over the menu window's free area, bottom right; usable only after a login.
    LabelCambioUtente = CreaEtichetta(Panel1, "LabelCambioUtente",
                                      QStringLiteral("F8 - Cambio Utente"), {});
    LabelCambioDitta = CreaEtichetta(Panel1, "LabelCambioDitta",
                                     QStringLiteral("F9 - Cambio Ditta"), {});
    // Each label is sized to its bold underlined text, because DisponiPanel1 anchors it by its own
    // width and height. It starts disabled, and eventFilter ignores clicks on a disabled label.
    for (QLabel* etichetta : {LabelCambioUtente, LabelCambioDitta}) {
        QFont carattere = Tahoma(10, true);
        carattere.setUnderline(true);
        etichetta->setFont(carattere);
        etichetta->adjustSize();
        etichetta->setEnabled(false);
    }
    // Lowered beneath their siblings, the labels stay covered by the opaque NotebookMain and by
    // MenuProgrammi while those are shown.
    LabelCambioUtente->lower();
    LabelCambioDitta->lower();
    CreaMenuPrincipale();
    // This runs last, once the labels have their final sizes.
    DisponiPanel1();
}

void TBaseMainForm::CreaPaginaDefault() {
    ModalitaDefault = Crea<QWidget>(NotebookMain, "ModalitaDefault");
    NotebookMain->addWidget(ModalitaDefault);
    // This filter is how DisponiPaginaDefault recentres PanelLogIn when the page is resized.
    ModalitaDefault->installEventFilter(this);

    PanelLogIn = Crea<QFrame>(ModalitaDefault, "PanelLogIn");
    PanelLogIn->setFrameShape(QFrame::StyledPanel);
    PanelLogIn->setFrameShadow(QFrame::Raised);
    // Only the size is set here. The panel's position comes from DisponiPaginaDefault.
    PanelLogIn->resize(289, 185);

    LabelUtente1 = CreaEtichetta(PanelLogIn, "LabelUtente1", TestoSelezione, {32, 16, 225, 16});
    ComboUtenti1 = Crea<QComboBox>(PanelLogIn, "ComboUtenti1");
    ComboUtenti1->setEditable(false);
    ComboUtenti1->setGeometry(32, 36, 225, 22);
    LabelPassword1 = CreaEtichetta(PanelLogIn, "LabelPassword1", QStringLiteral("Password"),
                                   {32, 80, 100, 16});
    ButtonSceltaDisco = CreaPulsante(PanelLogIn, "ButtonSceltaDisco",
                                     QStringLiteral("Scelta disco"), {172, 72, 85, 23});
    ButtonSceltaDisco->hide();
    EditPassword1 = CreaCampoPassword(PanelLogIn, "EditPassword1", {32, 98, 225, 22},
                                      new StileAsterisco);
    ButtonOk = CreaPulsante(PanelLogIn, "ButtonOk", QStringLiteral("OK"), {107, 140, 75, 25});
    ButtonOk->setToolTip(QStringLiteral("Premere dopo\naver inserito i dati\nper l'autenticazione"));
    TPulsantePredefinito::Imposta(ModalitaDefault, ButtonOk);
}

void TBaseMainForm::CreaPaginaLista() {
    ModalitaLista = Crea<QWidget>(NotebookMain, "ModalitaLista");
    NotebookMain->addWidget(ModalitaLista);

    LabelUtente2 = CreaEtichetta(ModalitaLista, "LabelUtente2", TestoSelezione, {8, 4, 400, 24});
    LabelUtente2->setFont(Tahoma(14));
    ListaUtenti2 = Crea<QListWidget>(ModalitaLista, "ListaUtenti2");
    ListaUtenti2->setFont(Tahoma(18));
    // One font, one height: the list lays out thousands of users without measuring each.
    ListaUtenti2->setUniformItemSizes(true);
    ListaUtenti2->setGeometry(8, 32, 337, 343);

    LabelPassword2 = CreaEtichetta(ModalitaLista, "LabelPassword2", QStringLiteral("Password"),
                                   {360, 32, 234, 24});
    LabelPassword2->setFont(Tahoma(14));
    EditPassword2 = CreaCampoPassword(ModalitaLista, "EditPassword2", {360, 58, 234, 37},
                                      new StileAsterisco);
    EditPassword2->setFont(Tahoma(18));
    SpinButtonLista = Crea<TSpinButton>(ModalitaLista, "SpinButtonLista");
    SpinButtonLista->setGeometry(360, 103, 234, 148);
    ButtonOK2 = CreaPulsante(ModalitaLista, "ButtonOK2", QStringLiteral("OK"), {360, 259, 234, 82});
    ButtonOK2->setFont(Tahoma(18));
    ButtonSceltaDisco2 = CreaPulsante(ModalitaLista, "ButtonSceltaDisco2",
                                      QStringLiteral("Scelta disco"), {360, 349, 234, 26});
    TPulsantePredefinito::Imposta(ModalitaLista, ButtonOK2);
}

// Sessioni, Gestione semafori and Accesso a norvane start disabled. Esci, after the separator, is
// usable from the start.
void TBaseMainForm::CreaMenuPrincipale() {
    MenuPrincipale = menuBar();
    MenuPrincipale->setObjectName(QStringLiteral("MenuPrincipale"));
    Sistema1 = MenuPrincipale->addMenu(QStringLiteral("Sistema"));
    Sistema1->setObjectName(QStringLiteral("Sistema1"));
    const auto voce = [this](const char* nome, const QString& testo) {
        QAction* azione = Sistema1->addAction(testo);
        azione->setObjectName(QString::fromLatin1(nome));
        return azione;
    };
    Sessioni1 = voce("Sessioni1", QStringLiteral("Sessioni"));
    GestioneSemafori1 = voce("GestioneSemafori1", QStringLiteral("Gestione semafori"));
    AccessoNorvane1 = voce("AccessoNorvane1", QStringLiteral("Accesso a norvane"));
    for (QAction* azione : {Sessioni1, GestioneSemafori1, AccessoNorvane1})
        azione->setEnabled(false);
    Sistema1->addSeparator();
    Esci1 = voce("Esci1", QStringLiteral("Esci"));
}

void TBaseMainForm::CollegaEventi() {
    // A change in the combo and a click in the list both lead to ComboUtenti1Change. It reads the
    // user through GetNomeUtente from whichever page is current, so one handler serves both pages.
    // The two OK buttons and the two disk buttons are likewise shared.
    connect(ComboUtenti1, &QComboBox::currentIndexChanged, this, piattaforma::Protetto([this] { ComboUtenti1Change(); }));
    connect(ListaUtenti2, &QListWidget::itemClicked, this, piattaforma::Protetto([this] { ComboUtenti1Change(); }));
    connect(SpinButtonLista, &TSpinButton::UpClick, this, piattaforma::Protetto([this] { SpinButtonListaUpClick(); }));
    connect(SpinButtonLista, &TSpinButton::DownClick, this, piattaforma::Protetto([this] { SpinButtonListaDownClick(); }));
    connect(Esci1, &QAction::triggered, this, piattaforma::Protetto([this] { Esci1Click(); }));
    connect(Sessioni1, &QAction::triggered, this, piattaforma::Protetto([this] { Sessioni1Click(); }));
    connect(GestioneSemafori1, &QAction::triggered, this, piattaforma::Protetto([this] { GestioneSemafori1Click(); }));
    connect(AccessoNorvane1, &QAction::triggered, this, piattaforma::Protetto([this] { AccessoNorvane1Click(); }));
    connect(ButtonOk, &QPushButton::clicked, this, piattaforma::Protetto([this] { ButtonOkClick(); }));
    connect(ButtonOK2, &QPushButton::clicked, this, piattaforma::Protetto([this] { ButtonOkClick(); }));
    connect(ButtonSceltaDisco, &QPushButton::clicked, this, piattaforma::Protetto([this] { ButtonSceltaDiscoClick(); }));
    connect(ButtonSceltaDisco2, &QPushButton::clicked, this, piattaforma::Protetto([this] { ButtonSceltaDiscoClick(); }));
    // With an application-wide filter, eventFilter sees the events of every object in the program.
    // That is why it checks that the widget belongs to this window.
    QApplication::instance()->installEventFilter(this);
    LabelCambioUtente->installEventFilter(this);
    LabelCambioDitta->installEventFilter(this);
}

// The window sees the keys typed in any of its controls before they do. A key release
// climbs from the focused control to the window and passes here at every step: acting
// takes the event, so it is acted on once.
bool TBaseMainForm::eventFilter(QObject* oggetto, QEvent* evento) {
    if (evento->type() == QEvent::KeyRelease && oggetto->isWidgetType() &&
        static_cast<QWidget*>(oggetto)->window() == this) {
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        const bool funzione = tasto->key() == Qt::Key_F8 || tasto->key() == Qt::Key_F9 || tasto->key() == Qt::Key_F12;
        // Auto-repeat is excluded so that holding the key acts once. The keys act only with a work
        // session open and MantieniStdMin false. Any other key release in this window is returned
        // false without reaching the base filter.
        if (funzione && !tasto->isAutoRepeat() && SessioneAperta && !MantieniStdMin) {
            piattaforma::EseguiProtetto([this, tasto] { FormKeyUp(tasto->key()); });
            return true;
        }
        return false;
    }
    // Clicks on the two captions act only while they are enabled. They are disabled at
    // construction.
    if (evento->type() == QEvent::MouseButtonRelease &&
        (oggetto == LabelCambioUtente || oggetto == LabelCambioDitta) &&
        static_cast<QWidget*>(oggetto)->isEnabled()) {
        piattaforma::EseguiProtetto(
            [this, oggetto] { oggetto == LabelCambioUtente ? LabelCambioUtenteClick() : LabelCambioDittaClick(); });
        return true;
    }
    // A resize is not consumed: after the layout is redone, it continues to the base filter and
    // the widget.
    if (evento->type() == QEvent::Resize) {
        if (oggetto == Panel1)
            DisponiPanel1();
        else if (oggetto == ModalitaDefault)
            DisponiPaginaDefault();
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

// In the compact layout, MenuProgrammi spans the window's whole width. Otherwise it is a 185-wide
// strip on the left. The two captions are anchored 8 px from the bottom-right corner, with Utente
// 2 px above Ditta. For example, a 600x400 area and a 120x17 label put Ditta at (472, 375) and
// Utente at y 356.
void TBaseMainForm::DisponiPanel1() {
    const QRect area = Panel1->rect();
    NotebookMain->setGeometry(area);
    if (Modalita == ModalitaSmall) {
        MenuProgrammi->setGeometry(0, 0, width(), area.height());
        return;
    }
    MenuProgrammi->setGeometry(0, 0, 185, area.height());
    const int margine = 8;
    LabelCambioDitta->move(area.width() - LabelCambioDitta->width() - margine,
                           area.height() - LabelCambioDitta->height() - margine);
    LabelCambioUtente->move(area.width() - LabelCambioUtente->width() - margine,
                            LabelCambioDitta->y() - LabelCambioUtente->height() - 2);
}

void TBaseMainForm::DisponiPaginaDefault() {
    if (Modalita == ModalitaSmall) {
        // The login panel covers its page there, its contents where they were designed.
        PanelLogIn->setGeometry(ModalitaDefault->rect());
        return;
    }
    // Centred with integer halves. For example, a 625x400 page and the 289x185 panel put the panel
    // at (168, 107).
    const QSize pagina = ModalitaDefault->size();
    PanelLogIn->move((pagina.width() - PanelLogIn->width()) / 2,
                     (pagina.height() - PanelLogIn->height()) / 2);
}
