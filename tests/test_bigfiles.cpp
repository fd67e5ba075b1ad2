// Big note files load (see pinlet-bench for how long they take) and keep every character.
#include "support/testprogram.h"

#include <QtTest>

class TestBigFiles : public QObject {
    Q_OBJECT

private slots:
    void longLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("3 MB without a blank") << QString(3000000, QLatin1Char('x'));
        QTest::newRow("3 MB of words") << QStringLiteral("word ").repeated(600000);
        QTest::newRow("1 MB of Chinese") << QString(350000, QChar(0x4e2d));
    }
    void longLine()
    {
        QFETCH(QString, text);
        TestProgram program;
        QStringList lines = TestProgram::noteLines();
        lines << text;
        program.writeFile("note/1.txt", lines, false);
        program.start();
        QCoreApplication::processEvents();
        QVERIFY(FormMain->Notes[1]->isVisible());
        QCOMPARE(notePlainText(FormMain->Notes[1]->NoteMemo), text + QLatin1Char('\n'));
        // Every character is written back.
        FormMain->SaveAllNotes();
        QCOMPARE(program.readLines("note/1.txt").mid(23), QStringList({text}));
    }
};

QTEST_MAIN(TestBigFiles)
#include "test_bigfiles.moc"
