// The VR-71QN model component: linked to a device component (fCore), it turns
// that generic device into a VR-71QN: communication and error styles, model
// name, country and code page, packet format and error-checking level, status
// bit texts and flags, parameter codes and the OPOS property mirror.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class TFiscalDevice;

class TSRB_VR_71QN : public QObject {
    Q_OBJECT
public:
    explicit TSRB_VR_71QN(QObject *owner = nullptr);
    ~TSRB_VR_71QN() override;

    TFiscalDevice *fCore() const { return fiscalDevice.data(); }
    // Stores the reference and watches the device; a non-empty reference
    // configures the device at once (init_fCore). An empty reference configures
    // nothing.
    void setFCore(TFiscalDevice *device);

    // Configures the device as a VR-71QN. False when no device is set or a step
    // fails; the steps already done stay.
    bool init_fCore();

    // Each of these works on the linked device and does nothing without one.
    void clear_DDCommands();
    void add_DDCommands(); // this model describes no commands
    void clear_PCRs();
    // The 132 parameter codes in order, stopping at the first the device refuses.
    void add_PCRs();
    void oposProperties_Clear();
    // The 122 OPOS properties in order, stopping at the first the device refuses.
    void oposProperties_Add();
    // Writes the error flags of status byte 0, 1, 2 or 4 from the model's flag
    // table; other bytes are left alone.
    void set_sByteErrors(int byteIndex);

    // The linked device is being removed from service: its command descriptions
    // are cleared and the reference is forgotten. Other components are ignored.
    // When the device is destroyed the reference is forgotten on its own.
    void removeNotification(QObject *component);

private:
    void forgetDevice();

    QPointer<TFiscalDevice> fiscalDevice;
    QMetaObject::Connection fDestroyedConnection;
};
