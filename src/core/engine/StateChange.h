#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

namespace tapwell {

// The parts of the engine's state, each redrawn as a whole by the window.
enum class StateChange : std::uint8_t {
    Hint,         // the hint line
    Table,        // the steps: texts, buttons, typing switches, notes
    StepColours,  // the colours of the step numbers
    Run,          // the click counter, ON TOP, the table's LOOP, START/STOP, the run's flags
    Capture,      // the POS read-out and the capture row
    Saver,        // the mouse saver: its delay and countdown
    Layout,       // rows, panel heights, scroll bar, window height, which panel is enabled
    Marks,        // the steps' notes and the tutorial's red marks
    Single,       // the Single-Click panel: its fields, red marks, tc menu and LOOP
    Options,      // the check marks of the options menu
};
inline constexpr int kStateChangeCount = 10;

// A set of changed parts.
class StateChanges {
public:
    constexpr StateChanges() = default;
    constexpr StateChanges(std::initializer_list<StateChange> parts) {
        for (StateChange part : parts) Add(part);
    }
    constexpr void Add(StateChange part) { m_bits |= Bit(part); }
    constexpr void Add(StateChanges other) { m_bits |= other.m_bits; }
    constexpr bool Has(StateChange part) const { return (m_bits & Bit(part)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr bool operator==(const StateChanges&) const = default;

private:
    static constexpr std::uint16_t Bit(StateChange part) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(part));
    }
    std::uint16_t m_bits = 0;
};

// Collects the parts written since the window was last told. The first mark
// after a Take calls the wake-up, which arranges for the window to be told on
// the next turn of the event loop.
class ChangeMarks {
public:
    void Mark(StateChange part) {
        const bool first = m_pending.Empty();
        m_pending.Add(part);
        if (first && m_wakeUp) m_wakeUp();
    }
    StateChanges Pending() const { return m_pending; }
    // The parts marked so far; the set starts empty again.
    StateChanges Take() {
        const StateChanges taken = m_pending;
        m_pending = {};
        return taken;
    }
    void SetWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }

private:
    StateChanges m_pending;
    std::function<void()> m_wakeUp;
};

// One part of the state. Reading is free; writing goes through Edit or Set,
// which mark the part changed, so a write cannot forget to tell the window.
template <class T>
class StatePart {
public:
    StatePart(ChangeMarks& marks, StateChange part, T initial = T{})
        : m_marks(marks), m_part(part), m_value(std::move(initial)) {}
    StatePart(const StatePart&) = delete;
    StatePart& operator=(const StatePart&) = delete;

    const T& Get() const { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }

    // The part, to write; marks it changed.
    T& Edit() {
        m_marks.Mark(m_part);
        return m_value;
    }
    // Changes one field, marking the part only when the value differs: for
    // polls that write the same value again and again.
    template <class Field, class Value>
    void Set(Field T::*field, Value&& value) {
        if (m_value.*field == value) return;
        Edit().*field = std::forward<Value>(value);
    }

private:
    ChangeMarks& m_marks;
    StateChange m_part;
    T m_value;
};

}  // namespace tapwell
