#pragma once

#include "httpserver.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The pictures the sample operator's catalogs and configuration name:
// channel logos, movie posters, series covers and backdrops, promotions.
// Each is a small generated image (a gradient and a few shapes in colours
// picked by the path), with an ETag; a request that names the ETag gets 304.
// A few paths fail the way real servers do, always the same ones: every 29th
// poster or cover is missing (404) and every 31st is an HTML page instead of
// a picture. Tests add faults per path on the server (a delay, a stall).
class SamplePictures
{
public:
    // Answers a picture path ("/images/…" or "/promo/…"); 404 for any other.
    HttpResponse answer(const HttpRequest &req);

    // What the path holds: 0 a picture, 404 missing, 200 an HTML page.
    static int failureOf(const QString &path);
    // The picture's bytes and type for a path, or nothing for a path that names none.
    struct Picture
    {
        QByteArray bytes;
        QByteArray type;
        QByteArray etag;
    };
    Picture picture(const QString &path);

private:
    QHash<QString, Picture> m_made; // by kind and variant: few distinct pictures
};
