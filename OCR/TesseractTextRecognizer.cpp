#include "OCR/TesseractTextRecognizer.h"

#include "OCR/OCRError.h"
#include "OCR/ScreenTextImage.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OCR {

namespace {

using tesseract::PageIteratorLevel;

constexpr double kLevelBelowDegrees = 1.0;  // baselines this close to level are screen text: level
constexpr int kBaseDpi = 96;

struct Symbol {
    qsizetype start = 0;
    qsizetype length = 0;
    Platform::Rect box;  // normalised
};

// Converts boxes from the prepared image's pixels (top left, y down) to normalised space.
struct Normaliser {
    double width;
    double height;

    Platform::Point point(double x, double yDown) const { return {x / width, 1 - yDown / height}; }
    Platform::Rect rect(int left, int top, int right, int bottom) const
    {
        return {left / width, 1 - bottom / height, (right - left) / width, (bottom - top) / height};
    }
};

QString utf8Text(const tesseract::ResultIterator& it, PageIteratorLevel level)
{
    const std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    return text ? QString::fromUtf8(text.get()) : QString();
}

// The line's corners from its box and baseline: the rotated rectangle that fills the box.
void lineCorners(const tesseract::ResultIterator& it, const Normaliser& n, TextRecognitionBackend::Observation& o)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    it.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
    const double w = right - left;
    const double h = bottom - top;

    double angle = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) && x2 != x1)
        angle = std::atan2(double(y1 - y2), double(x2 - x1));  // y up
    if (std::abs(angle) * 180 / std::numbers::pi < kLevelBelowDegrees)
        angle = 0;

    const double c = std::cos(angle);
    const double s = std::abs(std::sin(angle));
    const double det = c * c - s * s;
    double length = w;
    double thickness = h;
    if (angle != 0 && det > 0.05) {
        length = (w * c - h * s) / det;
        thickness = (h * c - w * s) / det;
    }
    if (length <= 0 || thickness <= 0) {
        length = std::hypot(double(x2 - x1), double(y2 - y1));
        thickness = std::max(1.0, h * 0.25);
    }

    // Centre and axes in pixels with y up, then each corner converted back.
    const double cx = left + w / 2;
    const double cy = -(top + h / 2);
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double vx = -uy, vy = ux;
    const auto corner = [&](double along, double across) {
        const double x = cx + along * length / 2 * ux + across * thickness / 2 * vx;
        const double y = cy + along * length / 2 * uy + across * thickness / 2 * vy;
        return n.point(x, -y);
    };
    o.bottomLeft = corner(-1, -1);
    o.bottomRight = corner(+1, -1);
    o.topLeft = corner(-1, +1);
    o.boundingBox = n.rect(left, top, right, bottom);
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(Preparation preparation) : m_preparation(preparation) {}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    if (m_api)
        m_api->End();
}

void TesseractTextRecognizer::ensureInitialised()
{
    if (m_api)
        return;
    auto api = std::make_unique<tesseract::TessBaseAPI>();

    // The user-words file is read while the recogniser starts; a private folder holds it.
    QTemporaryDir folder;
    const QString wordsPath = folder.filePath(QStringLiteral("user-words"));
    QFile words(wordsPath);
    if (!folder.isValid() || !words.open(QIODevice::WriteOnly) || words.write("Morvex\n") < 0)
        throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("Could not write the recogniser's word list"));
    words.close();

    std::vector<std::string> names{"user_words_file", "debug_file"};
    std::vector<std::string> values{wordsPath.toStdString(), "/dev/null"};
    const auto start = [&](const std::string& languages) {
        return api->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
    };
    if (!start("eng"))
        throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("Tesseract could not load English"));

    std::vector<std::string> installed;
    api->GetAvailableLanguagesAsVector(&installed);
    std::string languages = "eng";
    for (const std::string& language : installed) {
        if (language != "eng" && language != "osd" && language.find('/') == std::string::npos)
            languages += "+" + language;
    }
    if (languages != "eng" && !start(languages) && !start("eng"))
        throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("Tesseract could not load its languages"));

    api->SetPageSegMode(tesseract::PSM_AUTO);
    m_api = std::move(api);
}

std::vector<TextRecognitionBackend::Observation> TesseractTextRecognizer::recognize(const QImage& image)
{
    ensureInitialised();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};

    ScreenTextImage prepared;
    if (m_preparation == Preparation::ScreenText) {
        prepared = ScreenTextImage::prepare(image);
    } else {
        prepared.grey = image.convertToFormat(QImage::Format_Grayscale8);
    }
    const QImage& grey = prepared.grey;
    m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    m_api->SetSourceResolution(int(std::lround(kBaseDpi * prepared.scale)));
    if (m_api->Recognize(nullptr) != 0) {
        m_api->Clear();
        throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("Tesseract could not recognise the image"));
    }

    const Normaliser normalise{double(grey.width()), double(grey.height())};
    std::vector<Observation> observations;
    const std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_TEXTLINE))
                continue;
            Observation o;
            lineCorners(*it, normalise, o);
            Candidate candidate;
            candidate.confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
            auto symbols = std::make_shared<std::vector<Symbol>>();
            bool firstWord = true;
            do {
                if (!firstWord)
                    candidate.string += QLatin1Char(' ');
                firstWord = false;
                do {
                    const QString text = utf8Text(*it, tesseract::RIL_SYMBOL);
                    int left = 0, top = 0, right = 0, bottom = 0;
                    if (!text.isEmpty() && it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
                        symbols->push_back({candidate.string.size(), text.size(), normalise.rect(left, top, right, bottom)});
                    candidate.string += text;
                } while (!it->IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL)
                         && it->Next(tesseract::RIL_SYMBOL));
            } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)
                     && it->Next(tesseract::RIL_WORD));

            candidate.boundingBox = [symbols](qsizetype start, qsizetype length) -> std::optional<Platform::Rect> {
                std::optional<Platform::Rect> box;
                for (const Symbol& s : *symbols) {
                    if (s.start < start + length && start < s.start + s.length)
                        box = box ? box->united(s.box) : s.box;
                }
                return box;
            };
            o.topCandidate = std::move(candidate);
            observations.push_back(std::move(o));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    m_api->Clear();
    return observations;
}

} // namespace OCR
