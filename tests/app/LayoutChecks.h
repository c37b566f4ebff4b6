#pragma once
// The checks that a window shows every control whole: the main window's fixed design
// and the training stand's panel, laid out by Qt's layouts, are held to the same ones.
#include <QFontInfo>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

struct LayoutCheck {
    // Hidden controls are left out (a layout gives them no place); a fixed design
    // places them all the same, and there they are checked.
    bool skipHidden = false;
    // Each control is also as wide as the style needs to show it whole.
    bool checkWidth = false;
};

// Every control of `container` lies inside `area`, is as high as the style needs to
// show it whole, and overlaps no other; a group box's controls lie inside the group,
// below its caption and the frame's top line. Plain container widgets and the contents
// of scroll areas are checked the same way; a scroll area's contents are no wider than
// what it shows of them.
inline void ExpectControlsApart(QWidget* container, const QRect& area, LayoutCheck check = {})
{
    QList<QWidget*> controls;
    for (QObject* child : container->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !(check.skipHidden && w->isHidden()))
            controls << w;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        SCOPED_TRACE(a->objectName().toStdString());
        const QRect g = a->geometry();
        EXPECT_TRUE(area.contains(g)) << "outside " << container->objectName().toStdString() << ": " << g.x() << ","
                                      << g.y() << " " << g.width() << "x" << g.height() << " in " << area.width()
                                      << "x" << area.height() << " (font " << QFontInfo(a->font()).family().toStdString()
                                      << ")";
        if (a->minimumSizeHint().isValid()) {
            EXPECT_GE(a->height(), a->minimumSizeHint().height()) << "cut at the bottom";
            if (check.checkWidth) {
                EXPECT_GE(a->width(), a->minimumSizeHint().width()) << "cut at the right";
            }
        }
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(a->geometry().intersects(controls[j]->geometry()))
                << "overlaps " << controls[j]->objectName().toStdString();
        }
        if (auto* group = qobject_cast<QGroupBox*>(a)) {
            ExpectControlsApart(group, group->contentsRect(), check);
        } else if (auto* scroll = qobject_cast<QScrollArea*>(a); scroll && scroll->widget()) {
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << "contents cut at the right";
            ExpectControlsApart(scroll->widget(), scroll->widget()->rect(), check);
        } else if (a->metaObject() == &QWidget::staticMetaObject) {
            ExpectControlsApart(a, a->rect(), check);
        }
    }
}
