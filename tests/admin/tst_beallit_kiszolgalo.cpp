#include "Adatbazis.h"
#include "Admin.h"
#include "Beall.h"
#include "PgSzerver.h"
#include "TesztKornyezet.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// The settings window's server field: shown from Beall, taken on OK (blanks trimmed, empty =
// the local register), left alone by Mégsem, and a connection with a password refused before
// anything is written. Its trial button reaches the server or names why it cannot.
class BeallitKiszolgaloTeszt : public QObject {
    Q_OBJECT

    static QLineEdit *mezo(QWidget *w) { return w->findChild<QLineEdit *>("edtKapcsolat"); }
    static void kattint(QWidget *w, const char *gomb) { QTest::mouseClick(w->findChild<QPushButton *>(gomb), Qt::LeftButton); }

private slots:
    void atvetel_data()
    {
        QTest::addColumn<QString>("elotte");
        QTest::addColumn<QString>("beirt");
        QTest::addColumn<QString>("gomb");
        QTest::addColumn<QString>("utana");
        QTest::newRow("új kiszolgáló") << "" << "  host=szerver dbname=dorvprg user=iroda  " << "btnOK"
                                       << "host=szerver dbname=dorvprg user=iroda";
        QTest::newRow("vissza a helyire") << "service=dorvprg" << "   " << "btnOK" << "";
        QTest::newRow("mégsem") << "service=dorvprg" << "host=masik" << "btnMegsem" << "service=dorvprg";
    }
    void atvetel()
    {
        QFETCH(QString, elotte);
        QFETCH(QString, beirt);
        QFETCH(QString, gomb);
        QFETCH(QString, utana);
        TesztKornyezet k;
        Beall.AdatbazisKapcsolat = elotte;
        QString mutatott, cimke;
        TesztKornyezet::modalisan([&](QWidget *w) {
            auto *lapok = w->findChild<QTabWidget *>();
            QCOMPARE(lapok->count(), 4);
            QCOMPARE(lapok->tabText(1), QString("Kiszolgáló"));
            mutatott = mezo(w)->text();
            for (QLabel *l : lapok->widget(1)->findChildren<QLabel *>())
                cimke += l->text() + '\n';
            mezo(w)->setText(beirt);
            kattint(w, qPrintable(gomb));
        });
        Beallitasok();
        QCOMPARE(mutatott, elotte);
        QVERIFY2(cimke.contains("Kiszolgáló (PostgreSQL kapcsolat)") && cimke.contains("~/.pgpass")
                     && cimke.contains("pg_service.conf"),
                 qPrintable(cimke));
        QCOMPARE(Beall.AdatbazisKapcsolat, utana);
        // the open register stays where it is until the next start
        QVERIFY(Adatbazis::nyitva());
        QCOMPARE(Adatbazis::mappa(), k.adatMappa());
    }

    void proba_data()
    {
        QTest::addColumn<QString>("kapcsolat");   // "szerver": the test server's new database
        QTest::addColumn<int>("tipus");
        QTest::addColumn<QString>("szoveg");
        QTest::newRow("üres") << "" << int(UzenetKeres::Info) << "helyi adatbázis";
        QTest::newRow("elérhető") << "szerver" << int(UzenetKeres::Info) << "elérhető";
        QTest::newRow("elérhető, URI") << "szerver-uri" << int(UzenetKeres::Info) << "elérhető";
        QTest::newRow("jelszó pontosvessző után") << "host=/nincs user=iroda;password=titok" << int(UzenetKeres::Hiba)
                                                  << "jelszót";
        QTest::newRow("nincs ilyen kiszolgáló") << "host=/nincs/ilyen/mappa port=5999 dbname=x"
                                                << int(UzenetKeres::Hiba) << "/nincs/ilyen/mappa";
        // libpq's reason follows a Hungarian sentence saying what it means
        QTest::newRow("nincs ilyen kiszolgáló, magyarul") << "host=/nincs/ilyen/mappa port=5999 dbname=x"
                                                          << int(UzenetKeres::Hiba) << ").\r\nA megadott címen nem fut";
        QTest::newRow("nincs ilyen adatbázis") << "szerver-nincsdb" << int(UzenetKeres::Hiba)
                                               << ").\r\nA megadott adatbázis nem létezik a kiszolgálón.\r\n";
    }
    void proba()
    {
        QFETCH(QString, kapcsolat);
        QFETCH(int, tipus);
        QFETCH(QString, szoveg);
        if (kapcsolat.startsWith("szerver")) {
            PgSzerver *sz = PgSzerver::kozos();
            if (!sz)
                QSKIP(qPrintable("Nincs PostgreSQL-kiszolgáló: " + PgSzerver::hibaSzoveg()));
            const QString k = sz->ujAdatbazis();
            if (kapcsolat == "szerver")
                kapcsolat = k;
            else if (kapcsolat == "szerver-nincsdb")
                kapcsolat = QString(k).replace("dbname=", "dbname=nincs_");
            else
                kapcsolat = QString("postgresql:///%1?host=%2&port=%3&user=dorvprg")
                                .arg(k.section("dbname=", 1).section(' ', 0, 0), sz->socketMappa())
                                .arg(sz->port());
        }
        TesztKornyezet k;
        TesztKornyezet::modalisan([&](QWidget *w) {
            mezo(w)->setText(kapcsolat);
            kattint(w, "btnProba");
            kattint(w, "btnMegsem");
        });
        Beallitasok();
        QCOMPARE(k.uzenetek().size(), 1);
        QCOMPARE(int(k.uzenetek().first().tipus), tipus);
        QVERIFY2(k.szovegek().first().contains(szoveg), qPrintable(k.szovegek().first()));
        // the open register is the local one still, and nothing was taken
        QCOMPARE(Adatbazis::motor(), Adatbazis::Motor::SQLite);
        QVERIFY(Beall.AdatbazisKapcsolat.isEmpty());
    }

    void jelszoElutasitva_data()
    {
        QTest::addColumn<QString>("kapcsolat");
        QTest::addColumn<QString>("szoveg");
        QTest::newRow("kulcsszó") << "host=szerver password=titok" << "jelszót";
        QTest::newRow("pontosvessző után") << "host=szerver user=iroda;password=titok" << "jelszót";
        QTest::newRow("URI") << "postgresql://iroda:titok@szerver/dorvprg" << "jelszót";
        QTest::newRow("értelmezhetetlen") << "host=szerver dbname" << "nem értelmezhető";
    }
    void jelszoElutasitva()
    {
        QFETCH(QString, kapcsolat);
        QFETCH(QString, szoveg);
        TesztKornyezet k;
        Beall.AdatbazisKapcsolat = "service=dorvprg";
        bool nyitva = false;
        TesztKornyezet::modalisan([&](QWidget *w) {
            w->findChild<QCheckBox *>("chkVanBelep")->setChecked(true);
            w->findChild<QLineEdit *>("edtMentes")->setText("/masik/mentes");
            mezo(w)->setText(kapcsolat);
            kattint(w, "btnOK");
            nyitva = w->isVisible();
            kattint(w, "btnMegsem");
        });
        Beallitasok();
        QVERIFY(nyitva);
        QCOMPARE(k.szovegek().size(), 1);
        QVERIFY2(k.szovegek().first().contains(szoveg) && !k.szovegek().first().contains("titok"),
                 qPrintable(k.szovegek().first()));
        QCOMPARE(Beall.AdatbazisKapcsolat, QString("service=dorvprg"));
        QCOMPARE(Beall.MentesUtvonal, QDir(k.programMappa()).filePath("Archiv"));
        QVERIFY(!QFile::exists(DorvidoFajlUt()));
        QCOMPARE(Adatbazis::ertek("SELECT vanbelep FROM beallit").toString(), QString("N"));
    }
};

QTEST_MAIN(BeallitKiszolgaloTeszt)
#include "tst_beallit_kiszolgalo.moc"
