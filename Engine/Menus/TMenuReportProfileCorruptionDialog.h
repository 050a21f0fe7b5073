// The notice that stored profiles could not be read; OK closes it.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuReportProfileCorruptionDialog : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void OnButtonClick(const ButtonPtr& button) override;
    void OnKeyDown(int key) override;
};
