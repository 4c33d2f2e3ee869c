#include "ui/WindowIcon.h"

#include <QImage>
#include <QPixmap>

namespace tavrel::ui {

QIcon windowIcon()
{
    QIcon icon;
    for (const IconPicture& picture : windowIconPictures()) {
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.size,
                           picture.size, qsizetype{picture.size} * 4,
                           QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace tavrel::ui
