// The yardstick of bench_avvio: an empty Qt window started the same way, with the same line
// once it is shown and painted. Given a database, the process also attaches it through the
// bare Firebird client before the window shows, as the program attaches its users database.

#include <firebird/Interface.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

Firebird::IAttachment* AttaccaNudo(const char* database) {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::CheckStatusWrapper stato(master->getStatus());
    Firebird::IXpbBuilder* dpb =
        master->getUtilInterface()->getXpbBuilder(&stato, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&stato, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&stato, isc_dpb_password, "quillpond");
    Firebird::IAttachment* attacco = master->getDispatcher()->attachDatabase(
        &stato, database, dpb->getBufferLength(&stato), dpb->getBuffer(&stato));
    dpb->dispose();
    if (stato.getState() & Firebird::IStatus::STATE_ERRORS) {
        std::fprintf(stderr, "bench_avvio_vuoto: cannot attach %s\n", database);
        return nullptr;
    }
    return attacco;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Firebird::IAttachment* attacco = nullptr;
    if (argc > 1 &&
        (attacco = AttaccaNudo(QFile::encodeName(QString::fromLocal8Bit(argv[1])).constData())) ==
            nullptr)
        return 1;
    QWidget finestra;
    finestra.resize(640, 480);
    finestra.show();
    QTimer::singleShot(0, &finestra, [] {
        QCoreApplication::processEvents();
        std::puts("pronto");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    const int esito = app.exec();
    if (attacco) {
        Firebird::CheckStatusWrapper stato(Firebird::fb_get_master_interface()->getStatus());
        attacco->detach(&stato);
    }
    return esito;
}
