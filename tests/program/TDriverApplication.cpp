#include "TDriverApplication.h"

std::shared_ptr<TDriverApplication> TDriverApplication::Create(FrameObserver observer)
{
    auto application = std::make_shared<TDriverApplication>();
    application->mObserver = std::move(observer);
    if (!application->Setup(application))
        return nullptr;
    return application;
}

void TDriverApplication::Draw()
{
    TApplication::Draw();
    if (mObserver)
        mObserver(*this);
}
