// The clip and state guards of drawing contexts.
#include "graphics/context/GraphicsSavers.h"

// Both guards read through the context's accessors and write back through its setters, without
// owning the context. The clip guard works by its lifetime, the state guard by explicit Save and
// Restore calls.
GraphicsClipSaver::GraphicsClipSaver(Graphics* g) : mGraphics(g) {
  if (g && g->HasClip()) {
    if (const VQ::Rect* clip = g->GetClip()) mClip = new VQ::Rect(*clip);
  }
}

GraphicsClipSaver::~GraphicsClipSaver() {
  // The copy is handed over by pointer, so it must be deleted after this call.
  if (mGraphics) mGraphics->SetClip(mClip);
  delete mClip;
}

void GraphicsStateSaver::Save() {
  if (!mGraphics) return;
  mForeColor = mGraphics->ForeColor();
  mScale = mGraphics->Scale();
  mFontName = mGraphics->TextFont();
  mTextSize = mGraphics->TextSize();
  mStyleBits = mGraphics->StyleBits();
  mPenWidth = mGraphics->PenWidth();
  mPenHeight = mGraphics->PenHeight();
  mModeWord = mGraphics->ModeWord();
  mOriginX = mGraphics->OriginX();
  mOriginY = mGraphics->OriginY();
  // There is one slot, not a stack: a second Save before Restore overwrites the first.
  mSaved = true;
}

void GraphicsStateSaver::Restore() {
  if (!mGraphics || !mSaved) return;
  mGraphics->SetForeColor(mForeColor);
  mGraphics->SetOrigin(mOriginX, mOriginY);
  mGraphics->SetModeWord(mModeWord);
  mGraphics->SetPenSize(mPenWidth, mPenHeight);
  mGraphics->SetTextFont(mFontName);
  mGraphics->SetTextSize(mTextSize);
  mGraphics->SetStyleBits(mStyleBits);
  mGraphics->SetScale(mScale);
  mSaved = false;
}
