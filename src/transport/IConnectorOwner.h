// What a connector needs of the component that owns it (the device component).
// The connectors reach the owner's error container, utility component and the
// register identification through this interface only, so the transport layer
// does not depend on the device engine.
#pragma once

class TErrContainer;
class TFDMisc;
class IDialogs;

class IConnectorOwner {
public:
    virtual ~IConnectorOwner() = default;

    // The owner's error container; nullptr when none is assigned.
    virtual TErrContainer *connectorErrContainer() = 0;
    // The owner's utility component; nullptr when none is assigned.
    virtual TFDMisc *connectorMisc() = 0;
    // The identification block's getAfterConnect flag: read the register's
    // identification as the last step of opening a connection.
    virtual bool connectorGetAfterConnect() = 0;
    // Runs the identification (two command-90 queries) over the connection that
    // was just opened; false when it failed. Called only while the connector is
    // open and only when connectorGetAfterConnect() is true. Must not throw.
    virtual bool connectorGetFromDevice() = 0;
    // Where plain message boxes go (missing components); nullptr: the message
    // is written to the Qt warning log instead.
    virtual IDialogs *connectorDialogs() { return nullptr; }
};
