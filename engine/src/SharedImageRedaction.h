#pragma once
// The other drawings of an image that the redaction of a document replaced on one page (an
// image XObject drawn by other pages as well, or twice on one page): where a drawing shows
// nothing that was redacted in the image it draws the redacted copy, which looks the same
// there; where it shows some, it keeps what it draws, and the pass says so.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <engine/ImageRedaction.h>
#include <engine/RedactingSettings.h>

// Records the image XObjects the redaction replaces while it lives
// (CRedactingSettings::RedactedImages); the settings record what they did before after it.
class CRedactedImagesRecording {
 public:
  explicit CRedactedImagesRecording(CRedactingSettings& settings)
      : m_settings(settings), m_before(settings.RedactedImages) {
    settings.RedactedImages = &m_copies;
  }
  ~CRedactedImagesRecording() { m_settings.RedactedImages = m_before; }
  CRedactedImagesRecording(const CRedactedImagesRecording&) = delete;
  CRedactedImagesRecording& operator=(const CRedactedImagesRecording&) = delete;

  const std::vector<CRedactedImageCopy>& Copies() const { return m_copies; }

 private:
  CRedactingSettings& m_settings;
  std::vector<CRedactedImageCopy>* m_before;
  std::vector<CRedactedImageCopy> m_copies;
};

// After the pages of a redaction: each page of the document that draws an original of
// `copies`, or a copy of one that lacks what another copy of the same original filled,
// draws instead the copy with every filled area filled wherever that drawing shows none of
// what it lacks. What a drawing shows is the image's placement within its clip, the boxes
// of the forms that hold it and the page's crop box, each what was filled grown by two of
// the image's pixels (or its masks'). A drawing that shows some of it stays as it is, and
// its page is named in a warning (the log and the summary), as is a page that draws the
// image through a pattern's cells or an annotation's appearance, of which it can't be told.
// False, with the failure logged, when a page that names one could not be read or written.
bool RedactOtherDrawingsOfImages(CRedactingSettings& settings, CAcrobatDoc& document,
                                 const std::vector<CRedactedImageCopy>& copies);
