// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

void QtDialogs::showMessage(const QString& text)
{
    QMessageBox::information(parent_, QApplication::applicationDisplayName(), text,
                             QMessageBox::Ok);
}

bool QtDialogs::askYesNo(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::showError(const QString& text)
{
    QMessageBox::critical(parent_, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

QString QtDialogs::chooseOpenFile(const QString& initialFolder)
{
    return QFileDialog::getOpenFileName(parent_, QString(), initialFolder);
}
