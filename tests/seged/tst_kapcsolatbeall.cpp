#include "Beall.h"
#include "HuSzoveg.h"
#include "KapcsolatLeiras.h"
#include "StoreHiba.h"
#include "Seged.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The server connection kept in DorvPrg.ini: written and read back unchanged beside the
// other keys, kept by a close that started from the administrator's default, and a password
// recognised in whatever form libpq would take it.
class KapcsolatBeallTeszt : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString ut(const QString &relativ) const { return QDir(m_dir.path()).filePath(relativ); }
    static QByteArray olvas(const QString &ut)
    {
        QFile f(ut);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nincs>");
    }
    void tiszta()
    {
        for (const char *m : {"prg", "xdg"})
            QDir(ut(m)).removeRecursively();
        QVERIFY(QDir().mkpath(ut("prg/Data")));
        setProgramMappa(ut("prg"));
        Beall = TBeall();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ut("sajatconfig")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(ut("xdg")));
    }

    void oda_vissza_data()
    {
        QTest::addColumn<QString>("kapcsolat");
        QTest::newRow("helyi") << "";
        QTest::newRow("kulcsszavak") << "host=/run/postgresql port=5433 dbname=dorvprg user=recepcio sslmode=disable";
        QTest::newRow("idézett, ékezetes") << "host=szerver dbname='műhely nyilvántartás' application_name='Iroda ő'";
        QTest::newRow("szolgáltatás") << "service=dorvprg";
        QTest::newRow("URI") << "postgresql://recepcio@szerver:5432/dorvprg?sslmode=require";
    }
    void oda_vissza()
    {
        QFETCH(QString, kapcsolat);
        tiszta();
        Beall.AdatbazisUtvonal = ut("prg/Data");
        Beall.AdatbazisKapcsolat = kapcsolat;
        BeallitasIr(QRect(3, 4, 500, 300));
        // the spare copy remembers it as well; the folder key is not replaced by it
        for (const QString &f : {IniFajlUt(), IniFajlUt() + ".bak"}) {
            const QString szoveg = HuSzoveg::dekodol(olvas(f));
            QVERIFY2(szoveg.contains("\r\nKapcsolat=" + kapcsolat + "\r\n"), qPrintable(szoveg));
            QVERIFY(szoveg.contains("Utvonal=" + ut("prg/Data")));
        }
        Beall = TBeall();
        QCOMPARE(BeallitasOlvas(), IniAllapot::Rendben);
        QCOMPARE(Beall.AdatbazisKapcsolat, kapcsolat);
        QCOMPARE(Beall.AdatbazisUtvonal, ut("prg/Data"));
        QCOMPARE(Beall.Szeles, 500);
    }

    // An ini of an earlier version has no key: the local register, and a later close adds it
    // while keeping what the program does not know.
    void regiIniKulcsNelkul()
    {
        tiszta();
        QFile f(IniFajlUt());
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray regi = "[Adatbazis]\r\nUtvonal=" + QFile::encodeName(ut("prg/Data")) + "\r\nSajat=1\r\n";
        QCOMPARE(f.write(regi), regi.size());
        QVERIFY(f.flush());
        f.close();
        Beall.AdatbazisKapcsolat = "maradek";
        QCOMPARE(BeallitasOlvas(), IniAllapot::Rendben);
        QVERIFY(Beall.AdatbazisKapcsolat.isEmpty());
        Beall.AdatbazisKapcsolat = "service=dorvprg";
        BeallitasIr(QRect(0, 0, 640, 400));
        const QByteArray uj = olvas(IniFajlUt());
        QVERIFY2(uj.contains("Sajat=1\r\n") && uj.contains("Kapcsolat=service=dorvprg\r\n"), uj.constData());
    }

    // Every desk of a workshop gets the server from the administrator's default; the first
    // close writes it into the user's own file, the default stays as it was.
    void rendszerAlapertekbol()
    {
        tiszta();
        QVERIFY(QDir().mkpath(ut("xdg/DorvPrg")));
        const QString rendszer = ut("xdg/DorvPrg/DorvPrg.ini");
        QFile f(rendszer);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray tartalom = "[Adatbazis]\r\nUtvonal=" + QFile::encodeName(ut("prg/Data"))
            + "\r\nKapcsolat = host=szerver dbname=dorvprg \r\n";
        QCOMPARE(f.write(tartalom), tartalom.size());
        QVERIFY(f.flush());
        f.close();
        QCOMPARE(BeallitasOlvas(), IniAllapot::Rendben);
        QCOMPARE(OlvasottIniFajlUt(), rendszer);
        QCOMPARE(Beall.AdatbazisKapcsolat, QString("host=szerver dbname=dorvprg"));
        BeallitasIr(QRect(0, 0, 640, 400));
        QCOMPARE(olvas(rendszer), tartalom);
        Beall = TBeall();
        QCOMPARE(BeallitasOlvas(), IniAllapot::Rendben);
        QCOMPARE(OlvasottIniFajlUt(), IniFajlUt());
        QCOMPARE(Beall.AdatbazisKapcsolat, QString("host=szerver dbname=dorvprg"));
    }

    void jelszo_data()
    {
        QTest::addColumn<QString>("kapcsolat");
        QTest::addColumn<bool>("van");
        QTest::newRow("üres") << "" << false;
        QTest::newRow("nincs") << "host=szerver dbname=dorvprg user=iroda" << false;
        QTest::newRow("kulcsszó") << "host=szerver password=titok dbname=x" << true;
        QTest::newRow("nagybetű, szóközök") << "host=szerver PASSWORD = titok" << true;
        QTest::newRow("idézett érték") << "dbname='a b' password='ti tok'" << true;
        QTest::newRow("érték, ami csak szóra hasonlít") << "dbname='password=x' user=password" << false;
        QTest::newRow("escape az idézetben") << "dbname='a\\' password=x' user=iroda" << false;
        QTest::newRow("escape utáni jelszó") << "dbname='a\\'' password=x" << true;
        QTest::newRow("passfile nem jelszó") << "passfile=/home/iroda/.pgpass dbname=x" << false;
        QTest::newRow("URI felhasználóval") << "postgresql://iroda@szerver/dorvprg" << false;
        QTest::newRow("URI jelszóval") << "postgresql://iroda:titok@szerver:5432/dorvprg" << true;
        QTest::newRow("URI paraméterben") << "postgres://szerver/dorvprg?sslmode=require&password=titok" << true;
        QTest::newRow("URI, kettőspont csak a portnál") << "postgresql://szerver:5432/dorvprg?user=iroda" << false;
        // Qt's driver turns ';' into a blank before libpq reads the string
        QTest::newRow("pontosvessző után") << "host=szerver user=iroda;password=titok" << true;
        QTest::newRow("pontosvessző idézetben") << "host=szerver user='iroda;password=titok'" << false;
        QTest::newRow("a kulcs SSL-jelszava") << "host=szerver sslkey=/k.key sslpassword=titok" << true;
        QTest::newRow("URI kódolt jelszóval") << "postgresql://iroda:%74itok@szerver/dorvprg" << true;
    }
    void jelszo()
    {
        QFETCH(QString, kapcsolat);
        QFETCH(bool, van);
        QCOMPARE(KapcsolatbanJelszo(kapcsolat), van);
        if (!van)
            return;
        // refused wherever a string is read, without repeating the secret
        try {
            KapcsolatLeiras::elemez(kapcsolat);
            QFAIL("accepted");
        } catch (const StoreHiba &h) {
            QVERIFY2(h.uzenet().contains("jelszót") && !h.uzenet().contains("titok"), qPrintable(h.uzenet()));
        }
    }

    // What libpq read is handed on as one keyword string that libpq reads back to the same
    // keywords, whatever quotes, blanks or backslashes the values hold; the program's
    // defaults are added only where the string says nothing.
    void leiras_data()
    {
        QTest::addColumn<QString>("kapcsolat");
        QTest::addColumn<QString>("dbname");
        QTest::addColumn<QString>("alkalmazas");   // empty: the program's own
        QTest::addColumn<QString>("ido");
        QTest::newRow("kulcsszavak") << "host=szerver dbname=dorvprg" << "dorvprg" << "" << "10";
        QTest::newRow("idézet, escape") << "dbname='a \\\\b \\'c\\' ő;' connect_timeout=3" << "a \\b 'c' ő;" << "" << "3";
        QTest::newRow("URI") << "postgresql://iroda@szerver:5433/m%C5%B1hely?application_name=Pult%201" << "műhely"
                             << "Pult 1" << "10";
    }
    void leiras()
    {
        QFETCH(QString, kapcsolat);
        QFETCH(QString, dbname);
        QFETCH(QString, alkalmazas);
        QFETCH(QString, ido);
        const KapcsolatLeiras::Kulcsok k = KapcsolatLeiras::alapokkal(KapcsolatLeiras::elemez(kapcsolat));
        QCOMPARE(KapcsolatLeiras::ertek(k, "dbname"), dbname);
        QCOMPARE(KapcsolatLeiras::ertek(k, "connect_timeout"), ido);
        QCOMPARE(KapcsolatLeiras::ertek(k, "application_name"),
                 alkalmazas.isEmpty() ? KapcsolatLeiras::alkalmazasNev() : alkalmazas);
        KapcsolatLeiras::Kulcsok vissza = KapcsolatLeiras::elemez(KapcsolatLeiras::szoveg(k)), vart = k;
        std::sort(vissza.begin(), vissza.end());
        std::sort(vart.begin(), vart.end());
        QCOMPARE(vissza, vart);
    }

    // A string libpq cannot read is refused with libpq's reason.
    void ertelmezhetetlen()
    {
        for (const char *s : {"host=szerver dbname", "postgresql://szerver/db?nincsilyen=1", "hostx=szerver"}) {
            try {
                KapcsolatLeiras::elemez(s);
                QFAIL(s);
            } catch (const StoreHiba &h) {
                QVERIFY2(h.uzenet().startsWith("A kiszolgáló kapcsolata nem értelmezhető: "), qPrintable(h.uzenet()));
            }
        }
    }
};

QTEST_MAIN(KapcsolatBeallTeszt)
#include "tst_kapcsolatbeall.moc"
