#include "media/play.h"

#include "ui_play.h"

TFormPlay *FormPlay = nullptr;

TFormPlay::TFormPlay(QWidget *parent) : QWidget(parent), ui(new Ui::TFormPlay) { ui->setupUi(this); }

TFormPlay::~TFormPlay() { delete ui; }

void TFormPlay::StartPlayback(const QString &, bool, bool) {}

void TFormPlay::stopGraph() {}
