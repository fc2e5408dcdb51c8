// Composition root: the only place that creates the real platform objects.
#include <QApplication>
int main(int argc, char** argv) { QApplication app(argc, argv); return 0; }
