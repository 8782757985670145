/*
 * Tests how the data directory is chosen, read from the arguments and prepared. SceltaDati builds
 * a temporary tree with program, machine and user directories and checks the priority in
 * DirectoryDatiScelta: the option, then the environment, then the defaults. Among the defaults, a
 * program without the marker file keeps the program directory; with the marker it gets the machine
 * directory if it exists, otherwise the user directory. PreparaDati checks creation, the copy of
 * the default pictures, error text and the umask for group-shared directories. The last tests run
 * ScegliDirectoryDati end to end and reset the installation directory afterwards.
 */
#include "piattaforma/Installazione.h"
#include "piattaforma/Percorsi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace piattaforma;

namespace {

// A program directory with or without the package's marker, a machine directory that may
// exist, a user's directory.
class SceltaDati : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(radice_.isValid());
        // Only "programma" exists from the start; "sistema" exists only in tests that create it.
        ASSERT_TRUE(QDir(radice_.path()).mkpath(QStringLiteral("programma")));
    }

    // The trailing slash matches the form DirectoryDatiScelta returns, so results compare as exact
    // strings.
    QString Percorso(const QString& relativo) const { return radice_.filePath(relativo) + u'/'; }

    void Marca() {
        // An empty marker file is enough, because only its presence in the program directory
        // changes the defaults.
        QFile marca(Percorso(QStringLiteral("programma")) + QString::fromLatin1(MarcaDatiAltrove));
        ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    }

    // The fields are option, environment, program, machine and user; an empty string means that
    // candidate was not given.
    CandidatiDati Candidati(const QString& opzione = {}, const QString& ambiente = {}) const {
        return {opzione, ambiente, Percorso(QStringLiteral("programma")),
                Percorso(QStringLiteral("sistema")), Percorso(QStringLiteral("utente"))};
    }

    QTemporaryDir radice_;
};

TEST_F(SceltaDati, AProgramWithoutTheMarkerKeepsItsDataBesideItselfEvenWithTheMachineDirectory) {
    ASSERT_TRUE(QDir().mkpath(Percorso(QStringLiteral("sistema"))));
    // The machine directory exists, but without the marker the program directory still wins.
    EXPECT_EQ(DirectoryDatiScelta(Candidati()), Percorso(QStringLiteral("programma")));
}

TEST_F(SceltaDati, APackagedProgramUsesTheMachineDirectoryOnlyWhenTheAdministratorMadeIt) {
    Marca();
    // With the marker and no "sistema", the user directory is chosen; creating "sistema" then
    // switches the choice.
    EXPECT_EQ(DirectoryDatiScelta(Candidati()), Percorso(QStringLiteral("utente")));
    ASSERT_TRUE(QDir().mkpath(Percorso(QStringLiteral("sistema"))));
    EXPECT_EQ(DirectoryDatiScelta(Candidati()), Percorso(QStringLiteral("sistema")));
}

TEST_F(SceltaDati, TheOptionWinsOverTheEnvironmentAndTheEnvironmentOverTheDefaults) {
    Marca();
    ASSERT_TRUE(QDir().mkpath(Percorso(QStringLiteral("sistema"))));
    const QString opzione = Percorso(QStringLiteral("opzione"));
    const QString ambiente = Percorso(QStringLiteral("ambiente"));
    EXPECT_EQ(DirectoryDatiScelta(Candidati(opzione, ambiente)), opzione);
    EXPECT_EQ(DirectoryDatiScelta(Candidati({}, ambiente)), ambiente);
    // Also where a build tree would keep its data beside itself.
    QFile::remove(Percorso(QStringLiteral("programma")) + QString::fromLatin1(MarcaDatiAltrove));
    // With the marker removed, the environment still beats the program directory.
    EXPECT_EQ(DirectoryDatiScelta(Candidati({}, ambiente)), ambiente);
}

TEST_F(SceltaDati, ARelativeDirectoryIsTakenFromTheWorkingDirectoryWithItsFinalSlash) {
    // For example, a working directory of /w turns "dati/prova" into "/w/dati/prova/".
    const QString attesa = QDir::current().absoluteFilePath(QStringLiteral("dati/prova")) + u'/';
    EXPECT_EQ(DirectoryDatiScelta(Candidati(QStringLiteral("dati/prova"))), attesa);
}

struct CasoOpzione {
    std::vector<const char*> argomenti;
    std::optional<const char*> attesa; // nullopt: the option lacks its directory
};

class OpzioneDatiTest : public testing::TestWithParam<CasoOpzione> {};

TEST_P(OpzioneDatiTest, LeggeLaDirectory) {
    // The first element stands for the program's name, as in a real argument list, so it is never
    // read as the option.
    QStringList argomenti{QStringLiteral("quendra")};
    for (const char* a : GetParam().argomenti)
        argomenti << QString::fromUtf8(a);
    const std::optional<QString> letta = OpzioneDati(argomenti);
    ASSERT_EQ(letta.has_value(), GetParam().attesa.has_value());
    if (letta) {
        EXPECT_EQ(*letta, QString::fromUtf8(*GetParam().attesa));
    }
}

// With no option the result is an empty string, not nullopt. The value is found in both "--dati
// DIR" and "--dati=DIR" forms, before or after other options. An option whose directory is missing
// or empty gives nullopt. The non-ASCII path checks the UTF-8 round trip.
INSTANTIATE_TEST_SUITE_P(
    Casi, OpzioneDatiTest,
    testing::Values(CasoOpzione{{}, ""}, CasoOpzione{{"--small"}, ""},
                    CasoOpzione{{"--small", "--dati", "/srv/Società"}, "/srv/Società"},
                    CasoOpzione{{"--dati=/srv/q", "--small"}, "/srv/q"},
                    CasoOpzione{{"--dati"}, std::nullopt}, CasoOpzione{{"--dati="}, std::nullopt},
                    CasoOpzione{{"--dati", ""}, std::nullopt}));

class PreparaDati : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(radice_.isValid());
        ASSERT_TRUE(QDir(radice_.path()).mkpath(QStringLiteral("share/Grafica")));
        for (const char* nome : {"Verde.bmp", "Rosso.bmp"}) {
            QFile file(Grafica() + u'/' + QString::fromLatin1(nome));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(nome);
            // As a package installs them.
            file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }

    // Some tests change the process-wide umask, so it is restored to the value saved at
    // construction.
    void TearDown() override { ::umask(umask_); }

    QString Grafica() const { return radice_.filePath(QStringLiteral("share/Grafica")); }
    QString Dati() const { return radice_.filePath(QStringLiteral("dati/Società")); }

    QTemporaryDir radice_;
    // A umask can only be read by setting it, so this sets 022, puts the old value back at once
    // and keeps it.
    mode_t umask_ = [] {
        const mode_t attuale = ::umask(022);
        ::umask(attuale);
        return attuale;
    }();
};

TEST_F(PreparaDati, AMissingDirectoryIsMadeWithTheDefaultPicturesItsOwnToChange) {
    QString errore;
    ASSERT_TRUE(PreparaDirectoryDati(Dati(), Grafica(), errore)) << errore.toStdString();
    QFile verde(Dati() + QStringLiteral("/Grafica/Verde.bmp"));
    ASSERT_TRUE(verde.open(QIODevice::ReadOnly));
    EXPECT_EQ(verde.readAll(), "Verde.bmp");
    EXPECT_TRUE(QFileInfo(Dati() + QStringLiteral("/Grafica/Rosso.bmp")).isWritable());
    // A successful preparation leaves no "Grafica.nuova" beside the data.
    EXPECT_FALSE(QFileInfo::exists(Dati() + QStringLiteral("/Grafica.nuova")));
}

TEST_F(PreparaDati, AnInstallationsOwnGraficaIsLeftAsItIs) {
    // An existing Grafica counts even when empty: no pictures are copied into it.
    ASSERT_TRUE(QDir().mkpath(Dati() + QStringLiteral("/Grafica")));
    QString errore;
    ASSERT_TRUE(PreparaDirectoryDati(Dati(), Grafica(), errore)) << errore.toStdString();
    EXPECT_TRUE(QDir(Dati() + QStringLiteral("/Grafica")).isEmpty());
}

TEST_F(PreparaDati, ADirectoryThatCannotBeMadeSaysWhich) {
    // A regular file at "file" makes "file/dati" impossible to create, and the error must name
    // that full path.
    QFile ostacolo(radice_.filePath(QStringLiteral("file")));
    ASSERT_TRUE(ostacolo.open(QIODevice::WriteOnly));
    QString errore;
    EXPECT_FALSE(
        PreparaDirectoryDati(radice_.filePath(QStringLiteral("file/dati")), Grafica(), errore));
    EXPECT_TRUE(errore.contains(radice_.filePath(QStringLiteral("file/dati"))))
        << errore.toStdString();
}

TEST_F(PreparaDati, ADirectorySharedThroughItsGroupGetsGroupWritableFiles) {
    ASSERT_TRUE(QDir().mkpath(Dati()));
    // 02770 is setgid plus group read, write and search. Under umask 022 a new file would be 0644,
    // so group write can only come from PreparaDirectoryDati loosening the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(Dati()).constData(), 02770), 0);
    ::umask(022);
    QString errore;
    // An empty pictures source means nothing is copied; only the umask handling is under test.
    ASSERT_TRUE(PreparaDirectoryDati(Dati(), {}, errore)) << errore.toStdString();
    QFile nuovo(Dati() + QStringLiteral("/nuovo"));
    ASSERT_TRUE(nuovo.open(QIODevice::WriteOnly));
    nuovo.close();
    EXPECT_TRUE(nuovo.permissions() & QFile::WriteGroup);
}

TEST_F(PreparaDati, AnUnsharedDirectoryLeavesTheUmaskAlone) {
    ::umask(022);
    QString errore;
    ASSERT_TRUE(PreparaDirectoryDati(Dati(), {}, errore)) << errore.toStdString();
    QFile nuovo(Dati() + QStringLiteral("/nuovo"));
    ASSERT_TRUE(nuovo.open(QIODevice::WriteOnly));
    nuovo.close();
    // Without the group-shared mode the umask stays 022, so new files lack group write.
    EXPECT_FALSE(nuovo.permissions() & QFile::WriteGroup);
}

// The program start with QUENDRA_DATI: the installation, the one its processes agree on,
// moves there, with the build's default pictures.
TEST(ScegliDirectoryDatiTest, TheEnvironmentsDirectoryBecomesTheInstallation) {
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QString dati = radice.filePath(QStringLiteral("dati")) + u'/';
    qputenv("QUENDRA_DATI", QFile::encodeName(dati));
    QString errore;
    // The results are captured and cleaned up before any ASSERT, so a failure cannot leave
    // QUENDRA_DATI or the installation directory set for later tests.
    const bool scelta = ScegliDirectoryDati({QStringLiteral("quendra")}, errore);
    const QString reale = DirectoryEseguibileReale();
    const QString installazione = DirectoryEseguibile();
    ImpostaDirectoryInstallazione({});
    qunsetenv("QUENDRA_DATI");
    ASSERT_TRUE(scelta) << errore.toStdString();
    EXPECT_EQ(reale, dati);
    EXPECT_EQ(installazione, dati);
    EXPECT_TRUE(QFileInfo(dati + QStringLiteral("Grafica/Verde.bmp")).isFile());
    // After the reset, the real executable directory is the program directory again.
    EXPECT_EQ(DirectoryEseguibileReale(), DirectoryProgramma());
}

TEST(ScegliDirectoryDatiTest, WithoutAChoiceABuildTreeStaysAsItIs) {
    // Clears any QUENDRA_DATI inherited from the environment, so the default path is the one
    // tested.
    qunsetenv("QUENDRA_DATI");
    QString errore;
    ASSERT_TRUE(
        ScegliDirectoryDati({QStringLiteral("quendra"), QStringLiteral("--small")}, errore));
    EXPECT_EQ(DirectoryEseguibileReale(), DirectoryProgramma());
}

} // namespace
