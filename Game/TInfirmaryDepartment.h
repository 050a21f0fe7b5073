// A department: a panel of the ward with one slot per patient room of the
// department. A healed patient's "ComboIcon" goes into its room's slot; a
// lost patient greys the slot's icon (which keeps counting with the kind it
// showed). When every slot shows the same kind of patient (the patient
// record's "ID") the department is in combo: the panel shows its active
// background, and each healing that makes or keeps the combo is reported
// through the on-combo callback.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGame;
class TCharacter;
struct TInfirmaryDepartmentConfig;

namespace Vela {
class Clip;
}

class TInfirmaryDepartment {
public:
    using ClipPtr = std::shared_ptr<Vela::Clip>;
    using ComboFunction = std::function<void(const std::shared_ptr<TInfirmaryDepartment>&)>;

    struct TSlot {
        int mIndex = 0;
        ClipPtr mClip;
        int mRoomNumber = 0;
        std::string mPatientId;
    };

    // Empty (logged) when the clip, its record, either background or a slot
    // per existing room of the record is missing.
    static std::shared_ptr<TInfirmaryDepartment> Create(const std::shared_ptr<IGame>& game, const ClipPtr& clip);

    TInfirmaryDepartment() = default;
    virtual ~TInfirmaryDepartment() = default;
    TInfirmaryDepartment(const TInfirmaryDepartment&) = delete;
    TInfirmaryDepartment& operator=(const TInfirmaryDepartment&) = delete;

    virtual void Reset();
    // The patient (a ward character with a patient record) was healed in that
    // room; empty when the room's patient was lost.
    virtual void UpdateCombo(int roomNumber, const std::shared_ptr<TCharacter>& patient);
    virtual bool ContainsRoom(int roomNumber) const;
    virtual bool IsComboActive() const;
    virtual int GetSlotCount() const { return static_cast<int>(mSlots.size()); }
    virtual int GetPoints() const;
    virtual void SetOnCombo(ComboFunction function) { mOnCombo = std::move(function); }
    virtual ComboFunction GetOnCombo() const { return mOnCombo; }
    virtual void PlayComboParticles();
    virtual bool Load(const std::shared_ptr<TInfirmaryDepartment>& self, const std::shared_ptr<IGame>& game,
                      const ClipPtr& clip);

    const std::vector<std::shared_ptr<TSlot>>& GetSlots() const { return mSlots; }

private:
    void FillSlot(TSlot& slot, const std::shared_ptr<TCharacter>& patient);

    std::weak_ptr<TInfirmaryDepartment> mSelf;
    std::weak_ptr<IGame> mGame;
    ClipPtr mClip;
    std::shared_ptr<TInfirmaryDepartmentConfig> mRecord;
    ClipPtr mNormalBackground;
    ClipPtr mActiveBackground;
    std::vector<std::shared_ptr<TSlot>> mSlots;
    ComboFunction mOnCombo;
};
