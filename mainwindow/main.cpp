#include <QApplication>
#include <QWidget>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("Quen's Zorvan Calculator v1.1 beta");
    w.show();
    return app.exec();
}
