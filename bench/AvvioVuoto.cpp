// The yardstick of bench_avvio: an empty Qt window started the same way, with the same line
// once it is shown and painted. Given a database, the process also attaches it through the
// bare Firebird client before the window shows, as the program attaches its users database.
// With --pavimento it also does what no access window can skip: the statements the program's
// start runs on the users database, through the bare client, and one line of text in the
// windows' font. That is the floor under any start that follows the program's order.

#include <firebird/Interface.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace Firebird;

IAttachment* AttaccaNudo(const char* database) {
    IMaster* master = fb_get_master_interface();
    CheckStatusWrapper stato(master->getStatus());
    IXpbBuilder* dpb =
        master->getUtilInterface()->getXpbBuilder(&stato, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&stato, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&stato, isc_dpb_password, "quillpond");
    IAttachment* attacco = master->getDispatcher()->attachDatabase(
        &stato, database, dpb->getBufferLength(&stato), dpb->getBuffer(&stato));
    dpb->dispose();
    const bool fallito = stato.getState() & IStatus::STATE_ERRORS;
    stato.dispose();
    if (fallito) {
        std::fprintf(stderr, "bench_avvio_vuoto: cannot attach %s\n", database);
        return nullptr;
    }
    return attacco;
}

// The start's reads in the program's order, each prepared, executed and fetched (the users
// as far as the window's first screenful).
bool LeggiComeLAvvio(IAttachment* attacco) {
    static const char* const istruzioni[] = {
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS\nWHERE RDB$RELATION_NAME='TABSCRIPT'",
        "SELECT VALORE FROM TABNORVANE "
        "WHERE\n(UTENTE='0')AND\n(INTESTAZIONE='')AND\n(PARAMETRO='Archivio')",
        "SELECT * FROM RDB$RELATION_FIELDS "
        "WHERE\n(RDB$FIELD_NAME='UTENTEINATTIVO')AND\n(RDB$RELATION_NAME='UTENTI')",
        "SELECT NOMEUTENTE,INFO1 FROM UTENTI\nWHERE (UTENTEINATTIVO IS "
        "NULL)OR(UTENTEINATTIVO='0')\nORDER BY CODICE",
        "SELECT * FROM RDB$RELATION_FIELDS "
        "WHERE\n(RDB$FIELD_NAME='HANDLEFINESTRA')AND\n(RDB$RELATION_NAME='KESTOLOGFUNZ')",
        "SELECT * FROM RDB$RELATION_FIELDS "
        "WHERE\n(RDB$FIELD_NAME='IDFINESTRA')AND\n(RDB$RELATION_NAME='KESTOLOGFUNZ')",
        "SELECT TESTO FROM TABX\nWHERE (NOME='InterfacciaAccesso')",
    };
    CheckStatusWrapper stato(fb_get_master_interface()->getStatus());
    ITransaction* transazione = attacco->startTransaction(&stato, 0, nullptr);
    bool riuscito = !(stato.getState() & IStatus::STATE_ERRORS);
    for (const char* istruzione : istruzioni) {
        if (!riuscito)
            break;
        IResultSet* cursore = attacco->openCursor(&stato, transazione, 0, istruzione, 3, nullptr,
                                                  nullptr, nullptr, nullptr, 0);
        IMessageMetadata* forma = cursore ? cursore->getMetadata(&stato) : nullptr;
        if (!forma) {
            if (cursore)
                cursore->close(&stato);
            riuscito = false;
            break;
        }
        std::vector<unsigned char> riga(forma->getMessageLength(&stato));
        for (int lette = 0;
             lette < 300 && cursore->fetchNext(&stato, riga.data()) == IStatus::RESULT_OK;)
            ++lette;
        forma->release();
        cursore->close(&stato);
        riuscito = !(stato.getState() & IStatus::STATE_ERRORS);
    }
    if (transazione)
        transazione->commit(&stato);
    if (!riuscito)
        std::fprintf(stderr, "bench_avvio_vuoto: a start statement failed\n");
    stato.dispose();
    return riuscito;
}

// The windows' font, found the way the program finds it.
void RegistraTahoma() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool pavimento = argc > 2 && std::strcmp(argv[2], "--pavimento") == 0;
    if (pavimento)
        RegistraTahoma();
    IAttachment* attacco = nullptr;
    if (argc > 1 &&
        (attacco = AttaccaNudo(QFile::encodeName(QString::fromLocal8Bit(argv[1])).constData())) ==
            nullptr)
        return 1;
    if (pavimento && !LeggiComeLAvvio(attacco))
        return 1;
    QWidget finestra;
    finestra.resize(640, 480);
    if (pavimento) {
        auto* riga = new QLabel(QStringLiteral("Selezionare l'utente e premere OK"), &finestra);
        riga->setFont(QFont(QStringLiteral("Tahoma"), 8));
        riga->setGeometry(32, 16, 225, 16);
    }
    finestra.show();
    QTimer::singleShot(0, &finestra, [] {
        QCoreApplication::processEvents();
        std::puts("pronto");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    const int esito = app.exec();
    if (attacco) {
        CheckStatusWrapper stato(fb_get_master_interface()->getStatus());
        attacco->detach(&stato);
        stato.dispose();
    }
    return esito;
}
