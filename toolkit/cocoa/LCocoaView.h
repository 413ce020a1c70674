// Services every native view of the toolkit shares: those the portable
// toolkit calls too (LCocoaViewServices.h: view tag, owning LWindow, backing
// scale, pixel rounding), and the ones in Qt's own types.
#pragma once
#include <QList>
#include <QRect>
#include <QWidget>

#include "toolkit/cocoa/LCocoaViewServices.h"

// The direct subviews of a view, in order: its child widgets that are not
// windows of their own. None for a null view.
QList<QWidget*> Subviews(QWidget* view);

// A rectangle in points aligned to whole points, every edge to the nearest.
QRect AlignRectToPoints(const QRectF& rect);
