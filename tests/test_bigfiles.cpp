// Big note files load (see pinlet-bench for how long they take) and keep every character; big
// damaged ones are held back with a short error text, byte for byte as they are.
#include "support/testprogram.h"

#include <QtTest>

class TestBigFiles : public QObject {
    Q_OBJECT

private slots:
    void longLine_data()
    {
        // Each row is one memo line far longer than any ordinary note: 3,000,000 characters with
        // no blank, 600,000 five-character words, or 350,000 copies of one CJK character.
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
        // The header from noteLines comes first, so the text becomes the memo's only line.
        lines << text;
        program.writeFile("note/1.txt", lines, false);
        program.start();
        QCoreApplication::processEvents();
        QVERIFY(FormMain->Notes[1]->isVisible());
        QCOMPARE(notePlainText(FormMain->Notes[1]->NoteMemo), text + QLatin1Char('\n'));
        // Every character is written back.
        FormMain->SaveAllNotes();
        // The saved file holds 23 header lines before the memo, so from index 23 on there must be
        // exactly the one long line.
        QCOMPARE(program.readLines("note/1.txt").mid(23), QStringList({text}));
    }

    void bigDamagedNote_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // The expected error quotes only the first 40 characters of the bad value, followed by an
        // ellipsis.
        QTest::newRow("1 MB of zeros")
            << QByteArray(1 << 20, '\0')
            << QStringLiteral("note/1.txt: '%1…' 不是有效整数值.").arg(QString(40, QChar(0)));
        QByteArray garbage(1 << 20, 'g');
        // Only the first header line is replaced by the 1 MB run; the remaining header lines stay
        // valid and end in CRLF.
        garbage += "\r\n" + TestProgram::noteLines().mid(1).join(QStringLiteral("\r\n")).toLatin1();
        QTest::newRow("1 MB garbage line 1")
            << garbage << QStringLiteral("note/1.txt: '%1…' 不是有效整数值.").arg(QString(40, 'g'));
    }
    void bigDamagedNote()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        TestProgram program;
        program.writeBytes("note/1.txt", bytes);
        program.start();
        QCOMPARE(program.errors, QStringList({error}));
        // The damaged note's slot stays reserved, so saving all notes must leave its file byte for
        // byte as it was.
        QVERIFY(FormMain->slotReserved(1));
        FormMain->SaveAllNotes();
        QVERIFY(program.readBytes("note/1.txt") == bytes);
    }
};

QTEST_MAIN(TestBigFiles)
#include "test_bigfiles.moc"
