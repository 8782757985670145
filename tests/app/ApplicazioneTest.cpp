/*
 * Checks behaviour that needs the running QApplication. An exception thrown from a queued event
 * becomes an error message and does not end the program. Qt's standard buttons and number formats
 * come out in Italian. The application style is a proxy whose base style draws the menu bar's
 * overflow icon. Each test drives real widgets through the event loop and reads shown messages
 * from the recorder that MessaggiInstallati installs.
 */
#include "app/Applicazione.h"
#include "app/MessaggiQt.h"
#include "fb/Errore.h"
#include "fixture/Dialoghi.h"
#include "fixture/MessaggiRegistrati.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(GeneralErrorHandler, ADatabaseErrorInAnEventIsShownAndTheProgramGoesOn) {
    MessaggiInstallati msg;
    bool dopo = false;
    // The throw happens inside the event loop at 0 ms, and the second timer at 10 ms can only fire
    // if the loop survived it.
    QTimer::singleShot(0, [] { throw fb::EErroreDB("lock conflict on no wait transaction"); });
    QTimer::singleShot(10, [&] { dopo = true; });
    // qWaitFor runs the event loop until the flag is set or 5 s pass, so both timers fire inside
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dopo; }, 5000));
    ASSERT_EQ(msg->Testi(), QStringList{"lock conflict on no wait transaction"});
    EXPECT_EQ(msg->Mostrati[0].tipo, piattaforma::TipoMessaggio::Errore);
}

// The test program builds its application object as the program does (tests/main.cpp).
TEST(Applicazione, QtsOwnButtonsAndDialogsSpeakItalian) {
    // Without this file Qt falls back to English captions, and the checks below would fail for a
    // reason unrelated to the program.
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_it.qm"))
        << "Qt's Italian texts are missing: scripts/dipendenze.sh installs qt6-translations-l10n";

    // A confirmation as the program shows it: the user reads Sì and No.
    QStringList pulsanti;
    prova::QuandoSiApre<QMessageBox>([&](QMessageBox& box) {
        for (QAbstractButton* pulsante : box.buttons())
            pulsanti.append(pulsante->text().remove(QLatin1Char('&')));
        // Answering No closes the box so Mostra can return, and its result is checked against
        // Risposta::No.
        box.button(QMessageBox::No)->click();
    });
    MessaggiQt messaggi;
    EXPECT_EQ(messaggi.Mostra(piattaforma::TipoMessaggio::Conferma, "Salvare le modifiche?", {}),
              piattaforma::Risposta::No);
    // Sorting makes the comparison independent of the order in which the platform style lays out
    // the buttons.
    pulsanti.sort();
    EXPECT_EQ(pulsanti, (QStringList{"No", "Sì"}));

    // The buttons of Qt's file and print dialogs come from the same texts.
    QDialogButtonBox scelta(QDialogButtonBox::Open | QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(scelta.button(QDialogButtonBox::Open)->text(), "Apri");
    EXPECT_EQ(scelta.button(QDialogButtonBox::Save)->text(), "Salva");
    EXPECT_EQ(scelta.button(QDialogButtonBox::Cancel)->text(), "Annulla");

    EXPECT_EQ(QLocale().decimalPoint(), ",");
    // 7500.5 with two decimals shows a dot for thousands and a comma for decimals only under an
    // Italian default locale.
    EXPECT_EQ(QLocale().toString(7500.5, 'f', 2), "7.500,50");
}

// The extension button's icon is read only when something draws it: then it is the style's own.
TEST(Applicazione, AMenuBarTooNarrowForItsMenusShowsTheStylesExtensionIcon) {
    // The expected icon is taken from the base style, so the application style must be a
    // QProxyStyle.
    const auto* stile = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(stile, nullptr);
    QMainWindow finestra;
    for (int i = 0; i < 12; ++i)
        finestra.menuBar()->addMenu(QStringLiteral("Menu %1").arg(i));
    // Twelve menus cannot fit in 160 pixels, which makes QMenuBar show its extension button.
    finestra.resize(160, 90);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    const auto* estensione =
        finestra.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(estensione, nullptr);
    EXPECT_TRUE(estensione->isVisible());
    const QImage attesa = stile->baseStyle()
                              ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                              .pixmap(16)
                              .toImage();
    ASSERT_FALSE(attesa.isNull());
    EXPECT_FALSE(estensione->icon().isNull());
    // The icons are compared as 16-pixel images, because QIcon objects cannot be compared
    // directly.
    EXPECT_EQ(estensione->icon().pixmap(16).toImage(), attesa);
}

} // namespace
