/*
 * Copies values from one settings record into another of the same class, field by field. Each
 * Assign leaves the target's owner pointer as it was, so a record keeps the owner it was built
 * with.
 */
#include "logo/FLTypes.h"

void TFL_ProgramSettings::Assign(const TFL_ProgramSettings &source)
{
    fDefaultMonitor = source.fDefaultMonitor;
    fTop = source.fTop;
    fLeft = source.fLeft;
}

void TFWL_Folders::Assign(const TFWL_Folders &source)
{
    fSaveFolder = source.fSaveFolder;
    fLoadFolder = source.fLoadFolder;
}

void TFWL_Delimiters::Assign(const TFWL_Delimiters &source)
{
    fRecieve = source.fRecieve;
    fSend = source.fSend;
}

// The nested program settings stay as they were; copy them through Other() when they must follow.
void TFWL_Settings::Assign(const TFWL_Settings &source)
{
    fFolder = source.fFolder;
    fFileName = source.fFileName;
}

void TFL_EventsSettings::Assign(const TFL_EventsSettings &source)
{
    fActiveSniffer = source.fActiveSniffer;
    fActivePorgress = source.fActivePorgress;
    fPorgressStep = source.fPorgressStep;
    fActiveProcessMessages = source.fActiveProcessMessages;
}
