// The floor the desktop benchmark measures the program against: a bare Qt Widgets program showing
// the same windows as the notes (frameless, a label above a text edit holding the notes' text) and
// running one 200 ms timer that does nothing.
//
// Usage: pinlet-floor LAYOUT
// LAYOUT holds one line "x y width height" per window, then a line "--", then the text.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pinlet-floor LAYOUT\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "pinlet-floor: cannot read %s\n", argv[1]);
        return 2;
    }
    QTextStream in(&file);
    std::vector<QRect> rects;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line == QLatin1String("--"))
            break;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 4)
            rects.emplace_back(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
    const QString text = in.readAll();

    for (const QRect &rect : rects) {
        auto *window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new QLabel(QStringLiteral("Mar 05, 2024"), window));
        auto *edit = new QTextEdit(window);
        edit->setPlainText(text);
        layout->addWidget(edit);
        window->setGeometry(rect);
        window->show();
    }

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(200);
    return app.exec();
}
