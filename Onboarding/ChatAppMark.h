#pragma once

#include <QRectF>

class QPainter;

// The mark of the sample chat application in the drawn app list: a speech bubble on a light
// rounded tile. It draws a square of the shorter side, centred in the rectangle it is given.
class ChatAppMark {
public:
    ChatAppMark() = delete;

    static void draw(QPainter& painter, const QRectF& frame);
};
