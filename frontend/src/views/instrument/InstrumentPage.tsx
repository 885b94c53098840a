import Placeholder from "../Placeholder";

export default function InstrumentPage() {
  return (
    <>
      <header className="view-head">
        <h1>Keys &amp; Kit</h1>
      </header>
      <Placeholder name="instrument" text="The instrument goes here." />
    </>
  );
}
