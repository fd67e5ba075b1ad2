#include "media/rec.h"

#include "ui_rec.h"

TFormRec *FormRec = nullptr;

TFormRec::TFormRec(QWidget *parent) : QDialog(parent), ui(new Ui::TFormRec) { ui->setupUi(this); }

TFormRec::~TFormRec() { delete ui; }
